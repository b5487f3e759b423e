/*
 * Checks the object tree and the engine's look-ups: transforms through parents, searches by name,
 * tag and type, references to destroyed objects, scene changes and sibling order. Tests build
 * small trees in a fresh Engine and read them back, mostly without running a frame. Where
 * destruction or a scene load is requested, the change shows only after engine.frame or runFrames,
 * so those tests check the state before and after; destroyImmediate and loadSceneNow act at once.
 */
#include <gtest/gtest.h>

#include "Watcher.h"

using namespace cb;

namespace {
class Objects : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        cbtest::registerWatcher();
    }
    Engine engine;
};
struct Marker : Component {};
struct SpecialMarker : Marker {};
struct Unrelated : Component {};
// Not a Component, so TaggedMarker can be found as Tagged only by a cast sideways between its two
// bases.
struct Tagged {
    virtual ~Tagged() = default;
};
struct TaggedMarker : Marker, Tagged {};

// Rotations go through floating point, so coordinates are compared within 0.0001 and not exactly.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
}  // namespace

TEST_F(Objects, ChildTransformsFollowTheParent) {
    Object* parent = engine.createObject("parent");
    parent->setPosition({10, 0, 0});
    parent->setRotation(Quat::euler(0, 90, 0));
    parent->setLocalScale({2, 2, 2});
    Object* child = engine.createObject("child", parent);
    child->setLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z into +X; scale 2 doubles the offset.
    expectNear(child->position(), {12, 0, 0});
    expectNear(parent->forward(), {1, 0, 0});
    // A direction is turned but neither scaled nor moved: the length stays 1 although the parent's
    // scale is 2.
    expectNear(parent->transformDirection({0, 0, 1}), {1, 0, 0});
    // A point gets all three: y 1 is doubled to 2, and the parent's x 10 is added.
    expectNear(parent->transformPoint({0, 1, 0}), {10, 2, 0});
    // The way back undoes them in reverse: 12 - 10 leaves 2 along +X, turning back gives +Z, and
    // halving gives 1.
    expectNear(parent->inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    EXPECT_NEAR(child->yaw(), 90, 1e-3);
    expectNear(child->lossyScale(), {2, 2, 2});
    EXPECT_EQ(parent->child(0), child);
    // An index past the last child gives null.
    EXPECT_EQ(parent->child(1), nullptr);
    EXPECT_EQ(child->path(), "/parent/child");

    const auto before = child->transformVersion();
    parent->setPosition({0, 0, 0});
    // Only a difference is checked; how far the number moves is not part of the rule.
    EXPECT_NE(child->transformVersion(), before) << "a parent's move counts as the child's";
    expectNear(child->position(), {2, 0, 0});

    child->setPosition({5, 5, 5});
    expectNear(child->position(), {5, 5, 5});
    // Leaving the parent keeps the place in the world, so the scale inherited from it moves into
    // the child's own: local scale 1 becomes 2.
    child->setParent(nullptr);
    expectNear(child->position(), {5, 5, 5});
    expectNear(child->localScale(), {2, 2, 2});
}

TEST_F(Objects, EulerAnglesRoundTrip) {
    struct Case {
        Vec3 euler;
    };
    // The angles are chosen within 0 to 360, the range in which they come back: 350 stays 350 and
    // does not turn into -10.
    for (Case c :
         {Case{{0, 0, 0}}, Case{{10, 20, 30}}, Case{{0, 350, 0}}, Case{{45, 180, 0}}, Case{{300, 10, 5}}}) {
        const Vec3 back = Quat::euler(c.euler).eulerAngles();
        expectNear(back, c.euler);
    }
    // The result is the shortest signed turn from the first angle to the second: from 350 to 0 is
    // 10 forward, not 350 back.
    EXPECT_NEAR(deltaAngle(350, 0), 10, 1e-4);
    EXPECT_NEAR(deltaAngle(0, 350), -10, 1e-4);
    // From 350 to 10 the short way is 20 degrees up through zero. Half of that gives 360, which is
    // not wrapped to 0.
    EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360, 1e-4);
}

TEST_F(Objects, LookUpsFindActiveObjectsByTagNameAndType) {
    Object* ui = engine.createObject("UICanvas");
    Object* panel = engine.createObject("SuccessPanel", ui);
    panel->setTag("UI");
    Object* hidden = engine.createObject("Hidden");
    hidden->setTag("UI");
    hidden->addComponent<Marker>();
    // From here this object shares the tag "UI" and the Marker type with active ones, so it would
    // show up in any search that failed to skip inactive objects.
    hidden->setActive(false);
    Object* special = engine.createObject("Special");
    special->addComponent<SpecialMarker>();

    EXPECT_EQ(engine.findWithTag("UI"), panel);
    EXPECT_EQ(engine.findAllWithTag("UI").size(), 1u);
    EXPECT_EQ(engine.find("SuccessPanel"), panel);
    // A path names each step from the top of the tree, and the leading slash may be left out.
    EXPECT_EQ(engine.find("/UICanvas/SuccessPanel"), panel);
    EXPECT_EQ(engine.find("UICanvas/SuccessPanel"), panel);
    EXPECT_EQ(engine.find("Hidden"), nullptr);
    EXPECT_EQ(engine.findIncludingInactive("Hidden"), hidden);
    EXPECT_EQ(engine.findObjectOfType<Marker>(), special->getComponent<Marker>()) << "derived types count";
    EXPECT_EQ(engine.findObjectsOfType<Marker>().size(), 1u);
    // Passing true adds inactive objects: the hidden Marker joins the active SpecialMarker.
    EXPECT_EQ(engine.findObjectsOfType<Marker>(true).size(), 2u);
    EXPECT_EQ(ui->findChild("SuccessPanel"), panel);
    EXPECT_EQ(special->getComponent<SpecialMarker>(), special->getComponents<Marker>().at(0));
    EXPECT_EQ(ui->getComponentInChildren<Marker>(), nullptr);
}

// Look-ups by type remember what each type is as another; the answer must stay the one a cast gives,
// for the first component of a type and every later one, copies too, and types outside the tree.
TEST_F(Objects, LookUpsByTypeAnswerAsACastWouldEveryTime) {
    Object* a = engine.createObject("a");
    Component* plain = a->addComponent<Marker>();
    Component* special = a->addComponent<SpecialMarker>();
    Component* tagged = a->addComponent<TaggedMarker>();
    // The copy's components come from instantiate rather than addComponent, and look-ups must
    // treat both alike.
    Object* copy = engine.instantiate(*a, a->position(), a->rotation());
    // The second round repeats the same questions once the first has given the engine answers to
    // remember.
    for (int round = 0; round < 2; ++round) {
        for (Object* o : {a, copy}) {
            SCOPED_TRACE(o->name() + " round " + std::to_string(round));
            // All three count as Marker: the plain one and the two types derived from it.
            EXPECT_EQ(o->getComponents<Marker>().size(), 3u);
            EXPECT_EQ(o->getComponents<SpecialMarker>().size(), 1u);
            EXPECT_EQ(o->getComponents<Unrelated>().size(), 0u);
            EXPECT_EQ(o->getComponents<Tagged>().size(), 1u) << "a type beside Component";
            EXPECT_EQ(o->getComponent<Marker>(), o->components().at(0));
            EXPECT_EQ(o->getComponent<SpecialMarker>(), o->components().at(1));
            EXPECT_EQ(o->getComponent<TaggedMarker>(), o->components().at(2));
            // The Tagged part may lie at another address than the Component part, so the expected
            // pointer comes from a cast and not from the component pointer itself.
            EXPECT_EQ(o->getComponent<Tagged>(), dynamic_cast<Tagged*>(o->components().at(2)));
        }
    }
    EXPECT_NE(copy->getComponent<Marker>(), plain);
    EXPECT_EQ(a->getComponent<SpecialMarker>(), special);
    EXPECT_EQ(static_cast<Component*>(a->getComponent<TaggedMarker>()), tagged);
    // Three components on the original and three on the copy.
    EXPECT_EQ(engine.findObjectsOfType<Marker>().size(), 6u);
}

TEST_F(Objects, ReferencesReadEmptyOnceTheTargetIsDestroyed) {
    Object* a = engine.createObject("a");
    auto* m = a->addComponent<Marker>();
    Object* b = engine.createObject("b", a);
    Ref<Object> ra(a), rb(b);
    Ref<Marker> rm(m);
    // Only the parent is destroyed; the child and the component must follow without calls of their
    // own.
    engine.destroy(a);
    EXPECT_TRUE(ra && rb && rm) << "destruction waits for the end of the frame";
    engine.frame(1.0 / 60);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb) << "children go with their parent";
    EXPECT_FALSE(rm);
    // A slot that is used again must not revive an old reference.
    Object* c = engine.createObject("c");
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<Object>(c).get(), c);
    // A reference that was never given a target reads as empty too.
    EXPECT_FALSE(Ref<Object>());
}

TEST_F(Objects, DelayedAndComponentDestruction) {
    Object* a = engine.createObject("a");
    auto* m = a->addComponent<Marker>();
    Ref<Marker> rm(m);
    // Destroying a component removes it from its object at the end of the frame and leaves the
    // object standing.
    engine.destroy(m);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(rm);
    EXPECT_EQ(a->getComponent<Marker>(), nullptr);
    Ref<Object> ra(a);
    engine.destroy(a, 0.5f);
    // At sixty frames a second the half second ends at frame 30. Looking after 29 and after 31
    // frames leaves room for rounding.
    engine.runFrames(29);
    EXPECT_TRUE(ra);
    engine.runFrames(2);
    EXPECT_FALSE(ra);
    Object* now = engine.createObject("now");
    Ref<Object> rn(now);
    // No frame runs in between: the reference is empty as soon as the call returns.
    engine.destroyImmediate(now);
    EXPECT_FALSE(rn);
}

TEST_F(Objects, KeptObjectsSurviveSceneLoads) {
    // A scene source works in two stages: the outer function prepares and returns a builder, and
    // the builder then creates the objects.
    SceneSource scene{"level", [](Engine&, std::string*) -> SceneSource::Builder {
                          return [](Engine& e) { e.createObject("scenery"); };
                      }};
    engine.setBuildList({scene, {"other", [](Engine&, std::string*) -> SceneSource::Builder {
                                     return [](Engine& e) { e.createObject("other scenery"); };
                                 }}});
    ASSERT_TRUE(engine.loadSceneNow(0));
    Object* keeper = engine.createObject("keeper");
    engine.createObject("keeper child", keeper);
    // Keeping the parent keeps its child as well, which the path look-up after the load confirms.
    engine.keepAcrossLoads(keeper);
    Ref<Object> scenery(engine.find("scenery"));
    ASSERT_TRUE(scenery);
    // True means the request was accepted; the old scene is still active until the frame ends.
    EXPECT_TRUE(engine.loadScene("other"));
    EXPECT_EQ(engine.activeSceneName(), "level") << "loads wait for the end of the frame";
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.activeSceneName(), "other");
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_FALSE(scenery);
    EXPECT_NE(engine.find("keeper"), nullptr);
    EXPECT_NE(engine.find("/keeper/keeper child"), nullptr);
    EXPECT_NE(engine.find("other scenery"), nullptr);
    engine.reloadScene();
    engine.frame(1.0 / 60);
    // The three are keeper, its child and one piece of other scenery. Objects that were given no
    // tag are found under "Untagged".
    EXPECT_EQ(engine.findAllWithTag("Untagged").size(), 3u) << "a reload replaces, never doubles";
}

// An empty builder with an error text refuses the scene during preparation, so the current scene's
// objects are left in place.
TEST_F(Objects, RefusedSceneLeavesTheCurrentOneStanding) {
    engine.setBuildList({{"good",
                          [](Engine&, std::string*) -> SceneSource::Builder {
                              return [](Engine& e) { e.createObject("good thing"); };
                          }},
                         {"bad", [](Engine&, std::string* error) -> SceneSource::Builder {
                              *error = "bad.json: /objects/0: broken";
                              return {};
                          }}});
    ASSERT_TRUE(engine.loadSceneNow(0));
    // The scene is in the build list, so its failure shows only once the frame has tried to load
    // it, through the error text and the failure count.
    engine.loadScene(1);
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.activeSceneName(), "good");
    EXPECT_NE(engine.find("good thing"), nullptr);
    EXPECT_EQ(engine.sceneLoadError(), "bad.json: /objects/0: broken");
    EXPECT_EQ(engine.sceneLoadFailures(), 1);
    // An index or a name outside the build list is refused by the call itself, with no need to
    // wait for a frame.
    EXPECT_FALSE(engine.loadScene(7));
    EXPECT_FALSE(engine.loadScene("nowhere"));
}

TEST_F(Objects, SiblingOrder) {
    Object* p = engine.createObject("p");
    Object* a = engine.createObject("a", p);
    Object* b = engine.createObject("b", p);
    Object* c = engine.createObject("c", p);
    // Moving a to the end turns a, b, c into b, c, a. Putting c at index 0 then shifts b to index
    // 1.
    a->setAsLastSibling();
    EXPECT_EQ(p->children(), (std::vector<Object*>{b, c, a}));
    c->setSiblingIndex(0);
    EXPECT_EQ(p->children(), (std::vector<Object*>{c, b, a}));
    EXPECT_EQ(b->siblingIndex(), 1);
}
