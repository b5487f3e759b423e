// The world props: the sliding door and its 3-second stops, the scenery mover's wrap, the wheel, the
// timed removal and the animation buttons.
#include <gmock/gmock.h>

#include <cmath>

#include "WorldFixture.h"
#include "combat/ButtonFunction.h"
#include "combat/CombatTypes.h"
#include "combat/DoorControl.h"
#include "combat/EnvMover.h"
#include "combat/TireRotate.h"
#include "combat/destroyAfter.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimatorController.h"

using namespace cb;
using namespace cbtest;

namespace {

class Props : public WorldTest {
  public:
    void registerTypes() override {
        registerAnimTypes();
        registerCombatTypes();
    }
    // A door frame with its volume; the leaf, the open and the closed positions are children 0, 1, 2. The
    // door opens towards x = 0, where positions are finest, from `travel` along x.
    DoorControl* door(float travel = 2, bool startClosed = true) {
        Object* frame = box("DoorFrame", {0, 1, 0}, {3, 2, 3}, true);
        leaf = make("Leaf", {travel, 1, 0}, frame);
        make("Open", {0, 1, 0}, frame);
        make("Closed", {travel, 1, 0}, frame);
        auto* d = frame->addComponent<DoorControl>();
        d->close = startClosed;
        return d;
    }
    // How far the leaf is from its closed position, of 2.
    float openedBy() const { return 2 - leaf->position().x; }
    Object* player() {
        Object* p = make("Player", {10, 1, 0});
        p->setTag("Player");
        p->addComponent<CharacterController>()->height = 1.5f;
        return p;
    }
    Object* leaf = nullptr;
};

}  // namespace

// Each physics step takes the leaf a tenth of the remaining way; "Door Open" comes only if it gets
// within 0.00001 before the 3-second stop, and the stop leaves a far door wherever it has got to.
TEST_F(Props, TheDoorApproachesGeometricallyAndStopsAfterThreeSeconds) {
    struct Case {
        float travel;
        bool arrives;  // 2: after 116 steps; 100: it would take 153, and the stop comes after 150
    } cases[] = {{2, true}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        SetUp();
        DoorControl* d = door(c.travel);
        steps(1);
        d->OpenDoor();
        for (int n = 1; n <= 10; ++n) {
            steps(1);
            EXPECT_NEAR(leaf->position().x, c.travel * std::pow(0.9f, static_cast<float>(n)),
                        1e-4f * c.travel);
        }
        seconds(3);
        EXPECT_FALSE(d->Open);
        EXPECT_EQ(count("Door Open"), c.arrives ? 1 : 0);
        const float x = leaf->position().x;
        if (!c.arrives) {
            EXPECT_GT(x, 1e-5f) << "stopped short";
        }
        seconds(1);
        EXPECT_EQ(leaf->position().x, x) << "and stays there";
        TearDown();
    }
}

// A new door glides to its closed position and stops there, with no stop scheduled for it.
TEST_F(Props, ANewDoorGlidesShutFirst) {
    DoorControl* d = door();
    leaf->setPosition({0.5f, 1, 0});
    steps(1);
    EXPECT_EQ(engine->pendingInvokes(), 0u);
    seconds(3);
    EXPECT_FALSE(d->close);
    EXPECT_EQ(count("Door close"), 1);
    EXPECT_LT(std::abs(leaf->position().x - 2), 1e-5f);
}

// Enter, leave after 1 s, enter again after 2 s: the door opens, closes and begins to open again, but
// the stop the first entry scheduled ends that opening at 3 s, 1 s after the re-entry.
TEST_F(Props, StopsAreNeverCancelled) {
    DoorControl* d = door(2, false);
    Object* p = player();
    steps(1);
    p->setPosition({0, 1, 0});
    seconds(1);
    EXPECT_TRUE(d->Open);
    EXPECT_GT(openedBy(), 1.9f);
    p->setPosition({10, 1, 0});
    seconds(1);
    EXPECT_TRUE(d->close);
    EXPECT_LT(openedBy(), 0.1f);
    p->setPosition({0, 1, 0});
    seconds(0.9);
    EXPECT_TRUE(d->Open);
    const float reopening = openedBy();
    seconds(0.2);  // past 3 s since the first entry
    EXPECT_FALSE(d->Open);
    EXPECT_FALSE(d->close);
    const float stopped = openedBy();
    EXPECT_GT(stopped, reopening);
    seconds(1);
    EXPECT_EQ(openedBy(), stopped) << "the door stands, though the player is still inside";
}

TEST_F(Props, OnlyThePlayerMovesTheDoorAndBothFlagsHoldIt) {
    DoorControl* d = door(2, false);
    Object* crate = make("Crate", {10, 1, 0});
    crate->addComponent<CharacterController>()->height = 1.5f;
    steps(1);
    crate->setPosition({0, 1, 0});
    seconds(0.5);
    EXPECT_FALSE(d->Open);
    EXPECT_EQ(openedBy(), 0);
    leaf->setPosition({1, 1, 0});
    d->Open = d->close = true;
    seconds(0.5);
    EXPECT_EQ(leaf->position().x, 1);
}

// The mover runs along its own x axis at Speed per second of physics steps; at or past x = 1000 it is put
// at x = -1000 in the same step, the overshoot dropped; the other way it never wraps.
TEST_F(Props, TheMoverWrapsAtExactlyAThousand) {
    struct Case {
        Vec3 start;
        float speed;  // 25 per second: 0.5 a step
        float yaw;
        Vec3 after;  // one step
    } cases[] = {
        {{999.25f, 2, 3}, 25, 0, {999.75f, 2, 3}}, {{999.5f, 2, 3}, 25, 0, {-1000, 2, 3}},
        {{999.75f, 2, 3}, 25, 0, {-1000, 2, 3}},   {{-999.75f, 2, 3}, -25, 0, {-1000.25f, 2, 3}},
        {{0, 0, 0}, 25, 90, {0, 0, -0.5f}},  // its own x axis points along world -z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.x);
        SetUp();
        Object* o = make("Scenery", c.start);
        o->setRotation(Quat::euler(0, c.yaw, 0));
        o->addComponent<EnvMover>()->Speed = c.speed;
        steps(1);
        EXPECT_NEAR(o->position().x, c.after.x, 1e-4f);
        EXPECT_NEAR(o->position().y, c.after.y, 1e-4f);
        EXPECT_NEAR(o->position().z, c.after.z, 1e-4f);
        TearDown();
    }
}

TEST_F(Props, TheWheelSpinsAboutItsOwnXAxis) {
    Object* wheel = make("Wheel", {});
    wheel->setRotation(Quat::euler(0, 90, 0));
    wheel->addComponent<TireRotate>()->speed = 45;
    seconds(2);
    const Quat want = Quat::euler(0, 90, 0) * Quat::euler(90, 0, 0);
    EXPECT_LT(angleBetween(wheel->rotation(), want), 0.01f);
}

TEST_F(Props, DestroyAfterRemovesItsObjectWhenItsTimeIsUp) {
    struct Case {
        float destroyTime;
        int framesAlive;  // of 1/60 s
    } cases[] = {{0, 0}, {0.09f, 5}, {0.99f, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destroyTime);
        SetUp();
        Object* o = make("Debris", {});
        o->addComponent<destroyAfter>()->destroyTime = c.destroyTime;
        Ref<Object> ref(o);
        for (int i = 0; i < c.framesAlive; ++i) engine->frame(1.0 / 60);
        EXPECT_TRUE(ref) << "still there after " << c.framesAlive << " frames";
        engine->frame(1.0 / 60);
        EXPECT_FALSE(ref);
        TearDown();
    }
}

TEST_F(Props, AnimationButtonsSetTheirThreeParameters) {
    const char* kController = R"({"parameters": [{"name": "Walk", "type": "bool"},
        {"name": "SprintJump", "type": "bool"}, {"name": "SprintSlide", "type": "bool"}],
        "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})";
    std::string error;
    auto controller = AnimatorController::parse(kController, &error);
    ASSERT_TRUE(controller) << error;
    Object* o = make("Runner", {});
    auto* animator = o->addComponent<Animator>();
    animator->controller.ptr = controller;
    auto* buttons = o->addComponent<ButtonFunction>();
    steps(1);
    EXPECT_EQ(buttons->animator.get(), animator);
    struct Case {
        void (ButtonFunction::*op)();
        bool walk, jump, slide;
    } cases[] = {
        {&ButtonFunction::Walk, true, false, false},
        {&ButtonFunction::SprintJump, false, true, false},
        {&ButtonFunction::SprintSlide, false, false, true},
        {&ButtonFunction::Idle, false, false, false},
    };
    for (const Case& c : cases) {
        (buttons->*c.op)();
        EXPECT_EQ(animator->getBool("Walk"), c.walk);
        EXPECT_EQ(animator->getBool("SprintJump"), c.jump);
        EXPECT_EQ(animator->getBool("SprintSlide"), c.slide);
    }
    // Without an animation controller on the object the buttons do nothing.
    auto* bare = make("Bare", {})->addComponent<ButtonFunction>();
    steps(1);
    bare->Walk();
    EXPECT_EQ(bare->animator.get(), nullptr);
}
