// The mission triggers: checkpoints, fail and jump volumes, and the pickup that carries two soldiers.
#include <set>

#include "CombatFixture.h"
#include "missions/CheckPoint.h"
#include "missions/Pickupcontrol.h"
#include "missions/fail.h"
#include "missions/jump.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/SphereCollider.h"

using namespace cb;
using namespace cbtest;

namespace {

// Puts checkpoint, fail, jump and pickup components on hand-built objects in a loaded combat level
// and watches what they do as frames run. SetUp starts the game and the objectives first, because
// the checkpoint test reads progress from the running mission, and lays a ground for controllers
// to stand on. The helpers make the two sides of a contact: block builds the solid or trigger box,
// walker and walk bring a character to it. Where a test counts log lines it calls markLog first,
// so that only lines from that point on are counted.
class TriggersTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        loadCombat(0, 5,
                   [](Engine&, ObjectiveHandler& h) { h.AllObjectives.push_back(plainMission("M0", 4)); });
        manager().StartGame();
        startObjectives();
        ground = engine().createObject("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, the level that the
        // `feet` positions below refer to.
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {200, 1, 200};
    }
    // A capsule of the player's size standing at `feet`, with the tag given.
    CharacterController* walker(Object* o, Vec3 feet, const std::string& tag) {
        o->setTag(tag);
        // Half of the 1.8 height is 0.9, so a capsule centred on its object starts 0.08 above the
        // ground instead of inside it.
        o->setPosition(feet + Vec3{0, 0.98f, 0});
        auto* cc = o->getComponent<CharacterController>();
        // The scene's player may already carry a controller, which is then resized and reused;
        // bare objects made by a test get a new one.
        if (!cc) cc = o->addComponent<CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        return cc;
    }
    // Walks a controller along `step` per frame for `frames` frames.
    void walk(CharacterController* cc, Vec3 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            // One move goes with one frame, so `step` is a distance per frame and not a speed: 0.1
            // over 60 frames is at most 6 units.
            cc->move(step);
            engine().frame(1.0 / 60);
        }
    }
    // Makes a cube 2 units wide centred on `at`: at {0, 1, 5} it spans y 0 to 2 and z 4 to 6.
    // Without `trigger` it blocks what runs into it; with it, characters pass through and only the
    // overlap is reported.
    Object* block(const std::string& name, Vec3 at, bool trigger) {
        Object* o = engine().createObject(name);
        o->setPosition(at);
        auto* box = o->addComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = trigger;
        return o;
    }
    Object* ground = nullptr;
};

}  // namespace

TEST_F(TriggersTest, ACheckpointCompletesOneObjectiveWhenThePlayerRunsIntoIt) {
    Object* first = block("Checkpoint1", {0, 1, 5}, false);
    first->addComponent<CheckPoint>();
    Object* second = block("Checkpoint2", {10, 1, 5}, false);
    second->addComponent<CheckPoint>();

    // A soldier, a vehicle and a projectile run into the first one: it stays and completes nothing.
    CharacterController* soldier = walker(engine().createObject("Soldier"), {0, 0, 0}, "enemy");
    // Sixty steps could cover 6 units, but the solid face at z = 4 stops a capsule of radius 0.4
    // near z = 3.6, so the soldier keeps pushing against the checkpoint.
    walk(soldier, {0, 0, 0.1f}, 60);
    Object* shell = engine().createObject("Shell");
    shell->setTag("Untagged");
    shell->setPosition({0, 1, 8});
    shell->addComponent<SphereCollider>()->radius = 0.2f;
    shell->addComponent<Rigidbody>()->useGravity = false;
    // From z = 8 the shell has 1.8 units to go before its 0.2 radius meets the face at z = 6,
    // about 0.09 s at speed 20. Gravity is off so that it flies level.
    shell->getComponent<Rigidbody>()->velocity = {0, 0, -20};
    Object* tank = block("Tank", {-4, 1, 5}, false);
    tank->setTag("tank");
    tank->addComponent<Rigidbody>()->useGravity = false;
    // The tank's near side is at x = -3 and the checkpoint's at x = -1: 2 units at speed 8 take
    // 0.25 s, well within the second that follows.
    tank->getComponent<Rigidbody>()->velocity = {8, 0, 0};
    seconds(1);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(handler().Progress, 0);
    // The soldier still stands in front of the checkpoint, right in the path the player is about
    // to walk.
    engine().destroyImmediate(soldier->owner());

    // The player touches one, then the other: one objective each.
    markLog();
    CharacterController* player = walker(controller().Player.get(), {0, 0, 0}, "Player");
    // Contact comes after about 36 of the 40 steps. The last few go on over the spot where the
    // checkpoint was and must not complete anything more.
    walk(player, {0, 0, 0.1f}, 40);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(handler().Progress, 1);
    EXPECT_EQ(logCount("checkpoint"), 1);
    player->owner()->setPosition({10, 0.98f, 0});
    walk(player, {0, 0, 0.1f}, 40);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(handler().Progress, 2);
    EXPECT_EQ(logCount("checkpoint"), 2);
}

TEST_F(TriggersTest, AFailVolumeKillsThePlayerOnEveryEntryAndTheDeathIsHandledOnce) {
    block("Pit", {0, 1, 5}, true)->addComponent<fail>();
    CharacterController* soldier = walker(engine().createObject("Soldier"), {0, 0, 0}, "enemy");
    // The motor is added only to give the soldier an isAlive flag that the volume could clear.
    auto* soldierMotor = soldier->owner()->addComponent<CharacterMotor>();
    walk(soldier, {0, 0, 0.1f}, 60);
    EXPECT_TRUE(soldierMotor->isAlive) << "a soldier walks through";
    engine().destroyImmediate(soldier->owner());

    markLog();
    Object* p = controller().Player.get();
    CharacterController* player = walker(p, {0, 0, 0}, "Player");
    // Other delayed calls may already be waiting, so the check further down compares with this
    // count and not with zero.
    const std::size_t invokesBefore = engine().pendingInvokes();
    for (int entry = 0; entry < 3; ++entry) {
        // Each round puts the player in the middle of the volume and then back outside it, with
        // 0.1 s at both places for the physics to notice. Three rounds make three separate
        // entries.
        p->setPosition({0, 0.98f, 5});
        seconds(0.1);
        p->setPosition({0, 0.98f, 0});
        seconds(0.1);
    }
    (void)player;
    EXPECT_EQ(logCount("Fail"), 3) << "every entry";
    EXPECT_FALSE(p->getComponent<CharacterMotor>()->isAlive);
    // The log line comes with each of the three entries, but the player dies only once, so just
    // one delayed call may have been added. It is still waiting here, 0.6 s after the first entry.
    EXPECT_EQ(engine().pendingInvokes(), invokesBefore + 1) << "one failure asked for";
    seconds(2.5);
    EXPECT_TRUE(active("/UICanvas/FailedPanel"));
}

TEST_F(TriggersTest, AJumpVolumeJumpsItsCharacterOnlyForTheJumpTrigger) {
    std::string error;
    // The asset has no transitions, so nothing in it leads from Idle to JumpBig. Finding the
    // animator in JumpBig therefore means that the volume asked for that state.
    auto controllerAsset = AnimatorController::parse(
        R"({"layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "JumpBig", "length": 1.2}]}]})",
        &error);
    ASSERT_TRUE(controllerAsset) << error;
    Object* intro = engine().createObject("IntroPlayer");
    auto* animator = intro->addComponent<Animator>();
    animator->controller.ptr = controllerAsset;
    engine().frame(1.0 / 60);
    Object* volume = block("JumpZone", {0, 1, 5}, true);
    volume->addComponent<jump>()->introplayer = animator;

    markLog();
    // Runner and the later object are placed inside the volume with the same tag and size; only
    // their names differ. The outer log line comes for both, the inner one and the animation only
    // for the object named jumptrigger.
    CharacterController* other = walker(engine().createObject("Runner"), {0, 0, 5}, "Untagged");
    seconds(0.1);
    EXPECT_EQ(logCount("Jump trigger"), 1);
    EXPECT_EQ(logCount("Jump inner trigger"), 0);
    EXPECT_FALSE(animator->isInState("JumpBig"));
    engine().destroyImmediate(other->owner());
    walker(engine().createObject("jumptrigger"), {0, 0, 5}, "Untagged");
    seconds(0.1);
    EXPECT_EQ(logCount("Jump trigger"), 2);
    EXPECT_EQ(logCount("Jump inner trigger"), 1);
    EXPECT_TRUE(animator->isInState("JumpBig"));
}

TEST_F(TriggersTest, ThePickupMountsTwoSoldiersAndGoesOnce5sAfterBothAreGone) {
    Object* truck = engine().createObject("Pickup");
    // The truck stays inactive while it is put together, so that the pickup starts work with its
    // seats, templates and position already set.
    truck->setActive(false);
    // The order of creation matters: the seats become children 0 and 1, and soldier i is expected
    // on child i.
    engine().createObject("Seat1", truck)->setLocalPosition({-1, 1, 0});
    engine().createObject("Seat2", truck)->setLocalPosition({1, 1, 0});
    auto* pickup = truck->addComponent<Pickupcontrol>();
    pickup->SoldierPrefebs = {templateRef("Rifleman", true), templateRef("Gunner", true),
                              templateRef("Sniper", true)};
    pickup->SoldierInstance.clear();  // the scene's list may be short: it grows to two
    truck->setPosition({5, 0, 5});
    truck->setActive(true);
    engine().frame(1.0 / 60);

    ASSERT_EQ(pickup->SoldierInstance.size(), 2u);
    EXPECT_EQ(pickup->Pickup.get(), truck);
    // Two soldiers come from three templates and the test does not fix which ones, so any of the
    // three clone names will do.
    const std::set<std::string> names = {"Rifleman(Clone)", "Gunner(Clone)", "Sniper(Clone)"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Object* s = pickup->SoldierInstance[static_cast<std::size_t>(i)].get();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(names.count(s->name())) << s->name();
        EXPECT_EQ(s->parent(), truck->child(i));
        EXPECT_EQ(s->position(), truck->child(i)->position());
        auto* ai = s->getComponent<AIController>();
        EXPECT_FLOAT_EQ(ai->MaxStandDistance, 50);
        EXPECT_FLOAT_EQ(ai->MinStandDistance, 5);
    }

    markLog();
    // destroy() takes effect at the end of a frame, unlike destroyImmediate(), so the pickup can
    // notice a loss only on a later frame.
    engine().destroy(pickup->SoldierInstance[0].get());
    seconds(1);
    EXPECT_TRUE(pickup->Check) << "one soldier is still there";
    engine().destroy(pickup->SoldierInstance[1].get());
    engine().frame(1.0 / 60);  // gone at the end of this frame
    engine().frame(1.0 / 60);  // seen gone
    EXPECT_FALSE(pickup->Check);
    EXPECT_EQ(logCount("pickup destroyed"), 1);
    // The delay runs from the frame that saw both soldiers gone: after 4.9 s the truck is still
    // there, and 0.2 s more passes the 5 s mark.
    seconds(4.9);
    EXPECT_NE(find("/Pickup"), nullptr);
    seconds(0.2);
    EXPECT_EQ(find("/Pickup"), nullptr);
    EXPECT_EQ(logCount("pickup destroyed"), 1) << "once";
}

TEST_F(TriggersTest, WithOneTemplateBothSoldiersAreOfIt) {
    Object* truck = engine().createObject("Pickup");
    truck->setActive(false);
    engine().createObject("Seat1", truck);
    engine().createObject("Seat2", truck);
    auto* pickup = truck->addComponent<Pickupcontrol>();
    pickup->SoldierPrefebs = {templateRef("Rifleman", true)};
    // The list starts with three empty places, more than the two seats. The first two are filled
    // and the third must not be cut off.
    pickup->SoldierInstance.resize(3);
    truck->setActive(true);
    engine().frame(1.0 / 60);
    EXPECT_EQ(pickup->SoldierInstance.size(), 3u) << "a longer list keeps its length";
    EXPECT_EQ(pickup->SoldierInstance[0]->name(), "Rifleman(Clone)");
    EXPECT_EQ(pickup->SoldierInstance[1]->name(), "Rifleman(Clone)");
}
