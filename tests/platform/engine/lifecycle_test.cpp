/*
 * Checks when components are created, enabled, started, stepped, disabled and destroyed. Watcher
 * components write lines such as "a:start" to a shared journal, and takeJournal hands them over
 * and empties it, so an expectation covers what happened since the last take. Creation and
 * enabling happen at once on an active object, while start, fixed steps and frame calls come from
 * engine.frame. The last tests cover copies made from a template or from a live object.
 */
#include <gtest/gtest.h>

#include "Watcher.h"

using namespace cb;
using cbtest::takeJournal;
using cbtest::Watcher;
using Lines = std::vector<std::string>;

namespace {
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        cbtest::registerWatcher();
        // The journal is shared between tests, so lines left by an earlier one are thrown away.
        takeJournal();
    }
    Engine engine;
};

// Adds a component from inside onStart, to see that it starts on the next frame.
struct Spawner : Component {
    void onStart() override {
        Object* o = engine().createObject("late");
        o->addComponent<Watcher>();
    }
};
}  // namespace

TEST_F(Lifecycle, CallsComeInTheDocumentedOrder) {
    Object* a = engine.createObject("a");
    a->addComponent<Watcher>();
    EXPECT_EQ(takeJournal(), (Lines{"a:create", "a:enable"}));
    // A frame of 0.02 seconds holds exactly one fixed step, so physics appears once, before frame
    // and late.
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"a:start", "a:physics", "a:frame", "a:late"}));
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"a:physics", "a:frame", "a:late"}));
    a->setActive(false);
    EXPECT_EQ(takeJournal(), (Lines{"a:disable"}));
    engine.frame(0.02);
    EXPECT_TRUE(takeJournal().empty()) << "an inactive object's components receive nothing";
    a->setActive(true);
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"a:enable", "a:physics", "a:frame", "a:late"})) << "start runs only once";
    // Destruction waits for the end of the frame: the object still gets all its calls, then
    // disable, then destroy.
    engine.destroy(a);
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"a:physics", "a:frame", "a:late", "a:disable", "a:destroy"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    Object* a = engine.createObject("a");
    a->addComponent<Watcher>();
    // Uses up the start call and one whole fixed step, so no remainder disturbs the counts below.
    engine.frame(0.02);
    takeJournal();
    auto count = [](const Lines& l, const std::string& s) { return std::count(l.begin(), l.end(), s); };
    engine.frame(0.05);  // 2.5 steps: two now, the half carries over
    EXPECT_EQ(count(takeJournal(), "a:physics"), 2);
    // The 0.01 carried over and this 0.01 make one full step of 0.02.
    engine.frame(0.01);
    EXPECT_EQ(count(takeJournal(), "a:physics"), 1);
    engine.time().timeScale = 0;
    engine.frame(0.1);
    EXPECT_EQ(count(takeJournal(), "a:physics"), 0) << "no fixed steps while time stands still";
    engine.time().timeScale = 2;
    // Twice the speed turns 0.02 seconds into 0.04, which is two steps.
    engine.frame(0.02);
    EXPECT_EQ(count(takeJournal(), "a:physics"), 2);
}

TEST_F(Lifecycle, DisabledComponentGetsNoFrameCallsAndEnablesAgain) {
    Object* a = engine.createObject("a");
    auto* w = a->addComponent<Watcher>();
    engine.frame(0.02);
    takeJournal();
    w->setEnabled(false);
    engine.frame(0.02);
    // The single line covers both the call to setEnabled and the frame after it, which adds
    // nothing for a disabled component.
    EXPECT_EQ(takeJournal(), (Lines{"a:disable"}));
    w->setEnabled(true);
    // Enabling again reports at once and repeats neither create nor start.
    EXPECT_EQ(takeJournal(), (Lines{"a:enable"}));
}

TEST_F(Lifecycle, InactiveObjectsComponentsAreCreatedOnFirstActivation) {
    Object* parent = engine.createObject("parent");
    parent->setActive(false);
    Object* child = engine.createObject("child", parent);
    // The inactive parent holds back even the create call, which otherwise comes as soon as a
    // component is added.
    child->addComponent<Watcher>();
    engine.frame(0.02);
    EXPECT_TRUE(takeJournal().empty());
    // The child's own flag stays true; only the combined state through its parent is false.
    // Activating the parent is therefore enough.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(takeJournal(), (Lines{"child:create", "child:enable"}));
    engine.frame(0.02);
    EXPECT_EQ(takeJournal().front(), "child:start");
}

TEST_F(Lifecycle, ComponentsAddedDuringStartBeginNextFrame) {
    engine.createObject("spawner")->addComponent<Spawner>();
    engine.frame(0.02);
    // Create and enable run inside onStart itself, but the new component gets no start, physics,
    // frame or late in the frame that is already under way.
    EXPECT_EQ(takeJournal(), (Lines{"late:create", "late:enable"}));
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"late:start", "late:physics", "late:frame", "late:late"}));
}

TEST_F(Lifecycle, TemplateCopyIsCreatedWholeThenCalled) {
    CodeTemplate tpl([](Engine& e, Object* parent) {
        Object* root = e.createObject("crate", parent);
        root->addComponent<Watcher>();
        e.createObject("lid", root)->addComponent<Watcher>();
        // Nothing may be called while the copy is half built.
        EXPECT_TRUE(cbtest::journal().empty());
        return root;
    });
    tpl.name = "crate";
    Object* holder = engine.createObject("holder");
    holder->setPosition({10, 0, 0});
    // The position is meant in world space: the holder stands at x 10, yet the copy is expected at
    // x 1 and not 11.
    Object* copy = engine.instantiate(tpl, {1, 2, 3}, Quat::euler(0, 90, 0), holder);
    // Only the root's name gains "(Clone)". The root's calls come before its child's, and all of
    // them after the builder has returned.
    EXPECT_EQ(takeJournal(),
              (Lines{"crate(Clone):create", "crate(Clone):enable", "lid:create", "lid:enable"}));
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_NEAR(copy->position().x, 1, 1e-4);
    EXPECT_NEAR(copy->yaw(), 90, 1e-3);
    // Without a parent the copy stands at the top level.
    Object* loose = engine.instantiate(tpl, {5, 0, 0}, Quat::identity());
    EXPECT_EQ(loose->parent(), nullptr);
}

TEST_F(Lifecycle, CopyOfAnObjectPointsItsReferencesAtTheCopy) {
    // Holds one reference into the object tree that gets copied and one to an object outside it;
    // describe registers both as fields.
    struct Pointer : Component {
        Ref<Object> other;
        Ref<Object> outside;
        static void describe(Type<Pointer>& t) {
            t.field("other", &Pointer::other).field("outside", &Pointer::outside);
        }
    };
    registry().add<Pointer>("Pointer");
    Object* world = engine.createObject("world");
    Object* a = engine.createObject("a");
    Object* b = engine.createObject("b", a);
    auto* p = a->addComponent<Pointer>();
    p->other = b;
    p->outside = world;
    Object* copy = engine.instantiate(*a, {}, Quat::identity());
    auto* cp = copy->getComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    // The original points at b, its own child, so the copy must point at its own child; otherwise
    // a change through the copy would reach the original.
    EXPECT_EQ(cp->other.get(), copy->child(0));
    EXPECT_EQ(cp->outside.get(), world);
}
