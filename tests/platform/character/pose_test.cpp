/*
 * Loads a soldier from scene text, sets parameters on its Animator, lets time pass, and then
 * measures where the joints of its model ended up. The Animator sits on the soldier, while the
 * PoseDriver that bends the joints sits on the Model child made from a template. The tests
 * therefore write to one and read the other's blend values, stride phase and joints. Most limits
 * are loose bounds in units and degrees, so the poses can be tuned without breaking them. The last
 * test leaves posing aside and follows which weapon is shown in the hand while the motor switches.
 */
#include <cmath>
#include <functional>

#include "ArmsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/character/CharacterModel.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/PoseDriver.h"

namespace cbtest {
namespace {

using cb::Vec3;

// A soldier as the game builds one: the humanoid controller on the character, the model from its
// template, a rifle carried on the back until the model takes it in hand.
const char* kSoldier = R"({"objects": [
  {"name": "Soldier", "position": [0, 0, 0], "components": [
    {"type": "Animator", "controller": "asset:anim/humanoid.json"},
    {"type": "CharacterModel", "model": "template:SoldierModel"}],
   "children": [{"name": "Rifle", "position": [0, 1.3, -0.2], "components": [{"type": "HitScanGun"}]}]}
]})";

// Holds one soldier with its animator and driver. Loading the scene again makes a new soldier, so
// a test that does this must look up again the pointers it goes on using.
class Poses : public ArmsTest {
  public:
    void SetUp() override {
        ArmsTest::SetUp();
        scene(kSoldier);
        animator = find("/Soldier")->getComponent<cb::Animator>();
        // The scene text has no Model child. It comes from the CharacterModel component and must
        // be there as soon as the scene is loaded, before the first frame.
        driver = find("/Soldier/Model")->getComponent<cb::PoseDriver>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(driver, nullptr);
        frames(1);
    }
    // Paths start below the hips, and an empty path means the hips themselves: at("") is used for
    // the hip height.
    cb::Object* joint(const std::string& path) const { return find("/Soldier/Model/Hips/" + path); }
    Vec3 at(const std::string& path) const { return joint(path)->position(); }
    float pitch(const std::string& path) const {
        const float p = joint(path)->localEulerAngles().x;
        // Euler angles can come back as 0 to 360, so a small backward turn would read as a huge
        // one. 330 becomes -30, which lets the tests compare signs and sizes.
        return p > 180 ? p - 360 : p;
    }
    // The angle between a limb's upper and lower part, 0 straight.
    float bend(const std::string& upper) const {
        cb::Object* top = joint(upper);
        // Counts on the model's child order: the lower part of a limb must be the second child of
        // the upper one.
        cb::Object* low = top->child(1);
        // A point further down the lower part's own axis. The line from the joint to it gives the
        // direction of the lower part, and only the direction matters for the angle.
        const Vec3 end = low->transformPoint({0, -0.4f, 0});
        return angleDegrees(low->position() - top->position(), end - low->position());
    }
    Vec3 headAt() const { return at("Spine/Head"); }
    Vec3 handAt() const { return at("Spine/UpperArmR/LowerArmR/HandR"); }
    Vec3 shoulderAt() const { return at("Spine/UpperArmR"); }

    cb::Animator* animator = nullptr;
    cb::PoseDriver* driver = nullptr;
};

TEST_F(Poses, StandingTheModelIsUprightWithItsFeetOnTheGround) {
    seconds(0.5f);
    EXPECT_NEAR(at("").y, 0.95f, 0.01f);
    EXPECT_NEAR(headAt().y, 1.53f, 0.02f);
    // The joint LowerLegL is at the knee. On a straight leg the ankle is 0.45 below it, so the
    // result should be just above the ground.
    const float ankle = at("UpperLegL/LowerLegL").y - 0.45f;
    EXPECT_NEAR(ankle, 0.02f, 0.03f);
    EXPECT_EQ(animator->currentState(0), "Idle");
}

TEST_F(Poses, TheAnimatorsParametersShapeThePose) {
    // set changes the animator, settle is the number of seconds the blend gets to finish, and
    // check measures the result. The checks capture nothing and are handed the fixture instead.
    struct Case {
        const char* name;
        std::function<void(cb::Animator&)> set;
        float settle;
        std::function<void(Poses&)> check;
    };
    const Case cases[] = {
        {"Dead lays the model down on its back", [](cb::Animator& a) { a.setBool("Dead", true); }, 1.5f,
         [](Poses& p) {
             EXPECT_LT(p.headAt().y, 0.5f);
             EXPECT_LT(p.headAt().z, -1.2f);  // fallen back, head behind the feet
             EXPECT_FLOAT_EQ(p.driver->blend().fall, 1);
             EXPECT_EQ(p.animator->currentState(0), "Dead");
         }},
        {"Crouch lowers the hips and bends the knees", [](cb::Animator& a) { a.setBool("Crouch", true); }, 1,
         [](Poses& p) {
             // The hips go down by 0.38 from their standing height, to 0.57.
             EXPECT_NEAR(p.at("").y, 0.95f - 0.38f, 0.01f);
             EXPECT_GT(p.bend("UpperLegL"), 90);
             EXPECT_LT(p.pitch("UpperLegL"), -60);  // thighs forward
             EXPECT_LT(p.headAt().y, 1.2f);
         }},
        {"Aim raises the gun arm to the shoulder, pointing ahead",
         [](cb::Animator& a) { a.setBool("Aim", true); }, 0.6f,
         [](Poses& p) {
             // Two conditions make the arm point ahead: the hand is well in front of the shoulder,
             // and at nearly the same height.
             EXPECT_GT(p.handAt().z - p.shoulderAt().z, 0.45f);
             EXPECT_NEAR(p.handAt().y, p.shoulderAt().y, 0.12f);
             // Aiming runs on layer 1, apart from layer 0, where the states for standing, dying
             // and being in the air are found.
             EXPECT_EQ(p.animator->currentState(1), "Aim");
         }},
        {"Carry lifts both arms over the shoulders", [](cb::Animator& a) { a.setBool("Carry", true); }, 0.6f,
         [](Poses& p) {
             EXPECT_GT(p.handAt().y, p.shoulderAt().y + 0.2f);
             // The joint LowerArmL is the elbow, so this asks for the left elbow above the left
             // shoulder.
             EXPECT_GT(p.at("Spine/UpperArmL/LowerArmL").y, p.at("Spine/UpperArmL").y);
         }},
        {"In the air the legs tuck up", [](cb::Animator& a) { a.setBool("Grounded", false); }, 0.6f,
         [](Poses& p) {
             EXPECT_LT(p.pitch("UpperLegL"), -30);
             EXPECT_EQ(p.animator->currentState(0), "Air");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene(kSoldier);  // a fresh soldier each time
        // The pointers from SetUp or the case before belong to an earlier soldier. The checks read
        // both through the fixture, so both are replaced before anything is set.
        animator = find("/Soldier")->getComponent<cb::Animator>();
        driver = find("/Soldier/Model")->getComponent<cb::PoseDriver>();
        frames(1);
        c.set(*animator);
        seconds(c.settle);
        c.check(*this);
    }
}

TEST_F(Poses, WalkingSwingsTheLegsInTurnAndRunningFasterAndWider) {
    // Over one second at a speed: the widest thigh swing, the strides taken, and whether the legs
    // were ever well apart in opposite directions.
    auto stride = [&](float speed) {
        animator->setFloat("Speed", speed);
        // The change of speed is blended in, so measuring at once would mix the old swing with the
        // new one.
        seconds(0.5f);  // settle into it
        float widest = 0, strides = 0, phase = driver->stridePhase();
        bool opposite = false;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            const float l = pitch("UpperLegL"), r = pitch("UpperLegR");
            widest = std::max(widest, std::fabs(l));
            // The product is negative only when the thighs point opposite ways, and -25 asks for
            // some width as well: 6 and -6 give -36 and count, 4 and -4 give -16 and don't.
            opposite = opposite || (l * r < -25);
            // Adds the part of a full turn made in this frame. The phase wraps, so 2 pi is added
            // before fmod: from 6.2 to 0.1 the difference is -6.1, which becomes about 0.18, or
            // 0.03 of a stride. This holds as long as a frame advances the phase by less than one
            // turn.
            strides += std::fmod(driver->stridePhase() - phase + 2 * cb::kPi, 2 * cb::kPi) / (2 * cb::kPi);
            phase = driver->stridePhase();
        }
        return std::tuple{widest, strides, opposite};
    };
    // The three calls use the same soldier one after the other, so each starts from the speed
    // before it. That is why stride() settles first.
    const auto [still, stillStrides, stillOpposite] = stride(0);
    EXPECT_LT(still, 1);
    EXPECT_FLOAT_EQ(stillStrides, 0);
    EXPECT_FALSE(stillOpposite);
    const auto [walk, walkStrides, walkOpposite] = stride(0.5f);
    EXPECT_GT(walk, 20);
    // The strides were added up over one second, so the sum compares directly with the cadence.
    EXPECT_NEAR(walkStrides, driver->walkCadence, 0.05f);
    EXPECT_TRUE(walkOpposite);
    const auto [run, runStrides, runOpposite] = stride(1);
    EXPECT_GT(run, walk + 10);
    EXPECT_NEAR(runStrides, driver->runCadence, 0.05f);
    EXPECT_TRUE(runOpposite);
    EXPECT_EQ(animator->currentState(0), "Run");
}

TEST_F(Poses, FireKicksTheAimedArmAndAHitFlinches) {
    animator->setBool("Aim", true);
    seconds(0.5f);
    // The arm is read once the aim has settled, because the kick is judged as a change from this
    // angle.
    const float steady = pitch("Spine/UpperArmR");
    animator->setTrigger("Fire");
    // Only one frame, since the recoil is strongest right after the shot and has to be gone 0.3
    // seconds later.
    frames(1);
    EXPECT_GT(driver->blend().recoil, 0.5f);
    EXPECT_GT(pitch("Spine/UpperArmR"), steady + 3);  // the muzzle climbs
    seconds(0.3f);
    EXPECT_FLOAT_EQ(driver->blend().recoil, 0);
    EXPECT_EQ(animator->currentState(1), "Aim");

    animator->setTrigger("Hit");
    // The flinch is looked at 0.15 seconds in, and not on the next frame as the recoil was. After
    // 0.4 seconds more it must be back at exactly 0.
    seconds(0.15f);
    EXPECT_GT(driver->blend().flinch, 0.5f);
    seconds(0.4f);
    EXPECT_FLOAT_EQ(driver->blend().flinch, 0);
}

TEST_F(Poses, TheSameInputsGiveTheSamePose) {
    auto run = [&] {
        scene(kSoldier);
        animator = find("/Soldier")->getComponent<cb::Animator>();
        frames(1);
        animator->setFloat("Speed", 0.8f);
        animator->setBool("Aim", true);
        frames(47);
        return std::pair{joint("UpperLegR")->localRotation(), at("Spine/UpperArmR/LowerArmR/HandR")};
    };
    // Compared for equality, not nearness: two fresh soldiers given the same settings and the same
    // 47 frames must match to the last bit, in a leg's rotation as well as in the hand's position.
    EXPECT_EQ(run(), run());
}

TEST_F(Poses, TheCarriedWeaponMovesIntoTheRightHand) {
    // The scene text puts the rifle directly under the soldier. Finding it below the hand shows
    // that it was moved to a new parent when the model was made.
    cb::Object* rifle = find("/Soldier/Model/Hips/Spine/UpperArmR/LowerArmR/HandR/Rifle");
    ASSERT_NE(rifle, nullptr);
    animator->setBool("Aim", true);
    seconds(0.6f);
    EXPECT_GT(rifle->forward().z, 0.9f);  // aiming, the barrel points ahead

    // A copy of a dressed character keeps the one model it has.
    cb::Object* copy = engine->instantiate(*find("/Soldier"), {3, 0, 0}, cb::Quat::identity());
    int models = 0;
    for (cb::Object* c : copy->children()) models += c->getComponent<cb::PoseDriver>() ? 1 : 0;
    EXPECT_EQ(models, 1);
    // built() is null because the copied component made no model of its own; the one counted above
    // came with the copy.
    EXPECT_EQ(copy->getComponent<cb::CharacterModel>()->built(), nullptr);
}

}  // namespace
}  // namespace cbtest

namespace cbtest {
namespace {

TEST_F(ArmsTest, OnlyTheWeaponTheMotorHasInHandShows) {
    // The order of the motor's weapons gives the slots: rifle 0, tube 1. Both have a draw time of
    // 0.5 seconds, long enough to look at the hand during a change. The ground's top is at y 0.
    scene(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Soldier", "position": [0, 0.98, 0], "components": [
        {"type": "CharacterController", "height": 1.8, "radius": 0.4},
        {"type": "CharacterMotor", "weapons": ["#rifle", "#tube"]},
        {"type": "Animator", "controller": "asset:anim/humanoid.json"},
        {"type": "CharacterModel", "model": "template:SoldierModel"}],
       "children": [
        {"name": "Rifle", "id": "rifle", "components": [{"type": "HitScanGun", "drawTime": 0.5}]},
        {"name": "Tube", "id": "tube", "components": [{"type": "RocketLauncher", "drawTime": 0.5}]}]}
    ]})");
    frames(2);
    cb::Object* rifle = find("/Soldier/Model/Hips/Spine/UpperArmR/LowerArmR/HandR/Rifle");
    cb::Object* tube = find("/Soldier/Model/Hips/Spine/UpperArmR/LowerArmR/HandR/Tube");
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(tube, nullptr);
    EXPECT_TRUE(rifle->activeSelf());
    EXPECT_FALSE(tube->activeSelf());

    auto* motor = find("/Soldier")->getComponent<cb::CharacterMotor>();
    ASSERT_TRUE(motor->switchWeapon(1));
    // Two frames are well within the draw time, so the change is still under way here. The 0.6
    // seconds further down go past its end.
    frames(2);
    EXPECT_FALSE(rifle->activeSelf());  // both away while the change is under way
    EXPECT_FALSE(tube->activeSelf());
    seconds(0.6f);
    EXPECT_FALSE(rifle->activeSelf());
    EXPECT_TRUE(tube->activeSelf());
}

}  // namespace
}  // namespace cbtest
