// push shoves what its character runs into when it is tagged "push"; active_anim plays its owner's
// second clip forward when something enters the owner's volume and backwards when something leaves.
#include <gmock/gmock.h>

#include "GraphFixture.h"
#include "graphs/active_anim_Component.h"
#include "graphs/push_Component.h"
#include "platform/anim/Animation.h"

using namespace cb;
using namespace cbtest;

namespace {

class Push : public GraphTest {
  public:
    Object* walker() {
        Object* o = rider({0, 1.0f + 0.08f, 0});
        o->addComponent<push_Component>();
        return o;
    }
    Object* crate(Vec3 at, bool tagged, bool withBody, float mass = 1) {
        Object* o = box("Crate", at, {1, 1, 1});
        if (tagged) o->setTag("push");
        if (withBody) {
            auto* rb = body(o, false);
            rb->mass = mass;
        }
        return o;
    }
};

}  // namespace

// The hit's move direction times 10 goes to the body once, as a force over the next step: its size
// follows the length of the reported direction. Untagged objects are left alone, whatever body they have.
TEST_F(Push, AHitTaggedObjectGetsTheMoveDirectionTimesTenAsAForce) {
    struct Case {
        bool tagged, withBody;
        float mass;
        Vec3 direction;
        Vec3 velocity;  // after one step: 10 d / m * 0.02
        int warnings;
    } cases[] = {
        {true, true, 1, {1, 0, 0}, {0.2f, 0, 0}, 0}, {true, true, 1, {0.5f, 0, 0}, {0.1f, 0, 0}, 0},
        {true, true, 2, {0, 0, 2}, {0, 0, 0.2f}, 0}, {false, true, 1, {1, 0, 0}, {0, 0, 0}, 0},
        {true, false, 1, {1, 0, 0}, {0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "tagged " << c.tagged << " body " << c.withBody << " d (" << c.direction.x << ", "
                     << c.direction.y << ", " << c.direction.z << ")");
        SetUp();
        Object* w = walker();
        Object* target = crate({5, 5, 5}, c.tagged, c.withBody, c.mass);
        steps(1);  // started: the graph listens to the walker's hits
        ControllerHit hit;
        hit.object = target;
        hit.moveDirection = c.direction;
        w->getComponent<ControllerCollisionEvents>()->OnControllerColliderHit(hit);
        steps(1);
        if (auto* rb = target->getComponent<Rigidbody>()) {
            EXPECT_NEAR(rb->velocity.x, c.velocity.x, 1e-4f);
            EXPECT_NEAR(rb->velocity.y, c.velocity.y, 1e-4f);
            EXPECT_NEAR(rb->velocity.z, c.velocity.z, 1e-4f);
        }
        EXPECT_EQ(logged(LogLevel::Warning), c.warnings);
        TearDown();
    }
}

// Walking on into a crate: every hit report of every move pushes it again, so it slides ahead of the
// walker; an untagged crate of the same kind stands where it is.
TEST_F(Push, WalkingIntoACrateShovesItAlong) {
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "tagged push" : "untagged");
        SetUp();
        ground();
        Object* w = walker();
        Object* c = box("Crate", {1.5f, 0.5f, 0}, {1, 1, 1});
        if (tagged) c->setTag("push");
        body(c)->mass = 1;
        auto* cc = w->getComponent<CharacterController>();
        for (int i = 0; i < 50; ++i) {
            cc->move({0.05f, -0.05f, 0});
            steps(1);
        }
        if (tagged) {
            EXPECT_GT(c->position().x, 2.5f);
        } else {
            EXPECT_NEAR(c->position().x, 1.5f, 0.01f);
        }
        TearDown();
    }
}

namespace {

class ActiveAnim : public GraphTest {
  public:
    // A gate whose volume plays its clips: "rest" first, "raise" second (it lifts the bar by 2 in 1 s).
    Object* gate(int clipCount = 2, bool withGraph = true) {
        Object* g = box("Gate", {0, 1, 0}, {2, 2, 2}, true);
        bar = make("Bar", {0, 0, 0}, g);
        auto* a = g->addComponent<Animation>();
        a->playAutomatically = false;
        const char* names[] = {"rest", "raise", "spare"};
        for (int i = 0; i < clipCount; ++i) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = names[i];
            clip->length = 1;
            clip->curves.push_back({"Bar", "localPosition.y", {{0, 0}, {1, i == 1 ? 2.0f : 0.0f}}});
            a->clips.push_back({std::string("clips/") + names[i] + ".json", clip});
        }
        if (withGraph) g->addComponent<active_anim_Component>();
        animation = a;
        return g;
    }
    Object* visitor(const std::string& name = "Visitor") {
        Object* v = make(name, away());
        v->addComponent<CharacterController>()->height = 1;
        return v;
    }
    AnimationState& raise() { return *animation->state("raise"); }
    bool restPlayed() { return animation->state("rest")->playing; }

    Object* bar = nullptr;
    Animation* animation = nullptr;
};

}  // namespace

// Enter plays the second clip forward; a leave while it runs plays it backwards from its end, not from
// where the forward play had come; the first clip is never played.
TEST_F(ActiveAnim, EnterPlaysTheSecondClipForwardAndLeavePlaysItBackFromItsEnd) {
    Object* g = gate();
    Object* v = visitor();
    steps(1);
    v->setPosition(g->position());
    steps(1);
    EXPECT_TRUE(raise().playing);
    EXPECT_FLOAT_EQ(raise().speed, 1);
    seconds(0.5);
    EXPECT_NEAR(bar->localPosition().y, 1.0f, 0.05f);

    v->setPosition(away());
    steps(1);  // the exit: the clip is put to its end and turned round
    EXPECT_FLOAT_EQ(raise().speed, -1);
    EXPECT_NEAR(raise().time, 1 - 0.02f, 1e-4f) << "one frame back from the end";
    EXPECT_NEAR(bar->localPosition().y, 2 - 0.04f, 0.01f);
    seconds(1.1);
    EXPECT_FALSE(raise().playing);
    EXPECT_NEAR(bar->localPosition().y, 0, 1e-4f);
    EXPECT_FALSE(restPlayed());
    EXPECT_EQ(logged(LogLevel::Warning), 0);
}

// Every enter asks for the forward play again: a second visitor, after the first one's play is over,
// starts the clip once more.
TEST_F(ActiveAnim, EveryEnterPlaysAgain) {
    Object* g = gate();
    Object* a = visitor("A");
    Object* b = visitor("B");
    steps(1);
    a->setPosition(g->position());
    seconds(1.2);
    ASSERT_FALSE(raise().playing);
    b->setPosition(g->position() + Vec3{0.5f, 0, 0});
    steps(1);
    EXPECT_TRUE(raise().playing);
    EXPECT_FLOAT_EQ(raise().speed, 1);
}

// What the graph does not expect gets one warning and plays nothing: an owner with one clip, and a leave
// that comes before any enter (the visitor was inside before the graph listened).
TEST_F(ActiveAnim, TooFewClipsOrALeaveBeforeAnEnterWarnAndPlayNothing) {
    {
        SCOPED_TRACE("one clip");
        Object* g = gate(1);
        Object* v = visitor();
        steps(1);
        v->setPosition(g->position());
        steps(2);
        EXPECT_FALSE(animation->isPlaying());
        EXPECT_THAT(lines(LogLevel::Warning),
                    testing::ElementsAre("[visualscript] Get Object From List (graph on /Gate): index 1 is "
                                         "outside the list of 1 element"));
    }
    SetUp();
    {
        SCOPED_TRACE("leave before enter");
        Object* g = gate(2, false);
        Object* v = visitor();
        v->setPosition(g->position());
        steps(2);
        g->addComponent<active_anim_Component>();
        steps(1);
        v->setPosition(away());
        steps(2);
        EXPECT_FALSE(animation->isPlaying());
        EXPECT_THAT(lines(LogLevel::Warning),
                    testing::ElementsAre("[visualscript] Get Animation State (graph on /Gate): /Gate has no "
                                         "animation clip named \"\""));
    }
}
