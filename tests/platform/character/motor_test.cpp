/*
 * Drives a character's motor through its public requests and checks where the body ends up, what
 * the animator is told and how weapons and health respond. Requests last a single frame, so the
 * loops set them again before each step. Time advances in steps of a sixtieth of a second, which
 * lets speeds and delays be checked by counting frames. The fixture's hooks stand in for the game:
 * they count deaths and can close the gate that lets characters act.
 */
#include <cmath>

#include "CharacterFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

// A ramp rising along +z from the ground line at z0, at `degrees`.
void ramp(CharacterTest& t, float z0, float degrees) {
    // The cube's top face must pass through the ground at z0, so its centre lies half an edge (a =
    // 20) below that line along the tilted normal. At 30 degrees and z0 = 2 this gives y = -17.3
    // and z = 12.
    const float a = 20, r = degrees * kDeg2Rad;
    Object* o = t.box("Ramp", {0, -a * std::cos(r), z0 + a * std::sin(r)}, {8, 2 * a, 2 * a});
    o->setRotation(Quat::euler(-degrees, 0, 0));
}

}  // namespace

TEST_F(CharacterTest, WalkRunAndCrouchSpeedsFollowTheMagnitude) {
    ground();
    struct Case {
        float magnitude;
        bool crouched;
        float metresPerSecond;
        float speedParameter;
    };
    // The speed rises in two straight parts, from 0 to the walk at 0.5 and from there to the run
    // at 1. So 0.25 gives half of 2.0, and 0.75 lies midway between 2.0 and 5.5, at 3.75.
    const Case cases[] = {
        {0.5f, false, 2.0f, 0.5f},  // walk
        {1.0f, false, 5.5f, 1.0f},  // run
        {0.75f, false, 3.75f, 0.75f}, {0.25f, false, 1.0f, 0.25f},
        {1.0f, true, 1.2f, 0.5f},  // crouched: slower than the walk, shown as a walk
        {0.0f, false, 0.0f, 0.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "magnitude " << c.magnitude << (c.crouched ? " crouched" : ""));
        // Each walker gets a lane of its own, 4 m from the last, because the earlier ones are
        // switched off but not destroyed.
        CharacterMotor* m = character("Walker" + std::to_string(n), {static_cast<float>(n) * 4, 0, 0});
        ++n;
        frames(3);  // settle on the ground
        const Vec3 start = m->object().position();
        // Sixty frames are one second, so the metres covered can be compared with the speed
        // directly.
        for (int i = 0; i < 60; ++i) {
            m->crouchRequest = c.crouched;
            m->inputMovement({0, 0, 1}, c.magnitude);
            frames(1);
        }
        const Vec3 moved = m->object().position() - start;
        EXPECT_NEAR(moved.z, c.metresPerSecond, 0.02f);
        EXPECT_NEAR(moved.x, 0, 1e-3f);
        EXPECT_TRUE(m->isGrounded);
        EXPECT_EQ(m->isCrouching, c.crouched);
        EXPECT_FLOAT_EQ(m->getComponent<Animator>()->getFloat("Speed"), c.speedParameter);
        m->object().setActive(false);
    }
}

TEST_F(CharacterTest, InputLastsOneFrameSoAnUndrivenCharacterStops) {
    ground();
    CharacterMotor* m = character("Soldier");
    frames(3);
    // The last of these ten frames is the last with input; the position is read straight after it,
    // so even a short glide to a stop would show.
    drive(m, {1, 0, 0}, 1, 10);
    const Vec3 at = m->object().position();
    frames(10);
    EXPECT_NEAR(distance(m->object().position(), at), 0, 1e-3f);
    EXPECT_EQ(m->getComponent<Animator>()->getFloat("Speed"), 0.0f);
    EXPECT_EQ(m->movementMagnitude, 0.0f) << "the step clears what it was given";
    // A direction with height in it walks level; a silly magnitude is held to a run.
    const float y = m->object().position().y;
    drive(m, {0, 5, 1}, 7, 60);
    // The direction's height of 5 is dropped and the magnitude of 7 cut to 1, which gives one
    // second at 5.5 m/s along +z.
    EXPECT_NEAR(m->object().position().y, y, 1e-3f);
    EXPECT_NEAR(m->object().position().z - at.z, 5.5f, 0.02f);
}

TEST_F(CharacterTest, SlopesAndStepsKeepTheCharacterGrounded) {
    ground();
    ramp(*this, 2, 30);
    box("Step", {6, 0.125f, 10}, {4, 0.25f, 4});  // low enough to walk up
    box("Ledge", {-6, 0.3f, 10}, {4, 0.6f, 4});   // too high: a wall
    CharacterMotor* up = character("Up", {0, 0, 0});
    CharacterMotor* step = character("Stepper", {6, 0, 6});
    CharacterMotor* ledge = character("Blocked", {-6, 0, 6});
    frames(3);
    int airborne = 0;
    // Two seconds at 2 m/s carry the stepper from z = 6 to 10, the middle of the step, and would
    // carry the blocked one onto the ledge if it could climb.
    for (int i = 0; i < 120; ++i) {
        for (CharacterMotor* m : {up, step, ledge}) m->inputMovement({0, 0, 1}, 0.5f);
        frames(1);
        airborne += !up->isGrounded;
    }
    // Up the ramp: 4 m on from its foot at walking speed, grounded all the way.
    EXPECT_EQ(airborne, 0);
    const Vec3 top = up->object().position();
    EXPECT_NEAR(top.z, 4, 0.05f);
    // At z = 4 the slope is 2 * tan 30 = 1.15 m high. A round capsule touches a slope beside its
    // lowest point and so rides about 0.06 m higher for a radius of 0.4, which the tolerance has
    // to cover.
    EXPECT_NEAR(top.y, kStandY + (top.z - 2) * std::tan(30 * kDeg2Rad), 0.12f);
    EXPECT_NEAR(step->object().position().y, kStandY + 0.25f, 0.02f) << "on top of the step";
    EXPECT_TRUE(step->isGrounded);
    // The ledge's face is at z = 8, and the capsule's centre stops one radius, 0.4 m, before it.
    EXPECT_LT(ledge->object().position().z, 8 - 0.4f + 0.01f) << "against the ledge";
    EXPECT_NEAR(ledge->object().position().y, kStandY, 0.02f);

    // Back down the ramp at a run: still on the ground every frame.
    airborne = 0;
    // Forty frames at 5.5 m/s are about 3.7 m, from z = 4 past the foot of the ramp at 2, so the
    // end height is that of the flat ground.
    for (int i = 0; i < 40; ++i) {
        up->inputMovement({0, 0, -1}, 1);
        frames(1);
        airborne += !up->isGrounded;
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_NEAR(up->object().position().y, kStandY, 0.02f);
}

TEST_F(CharacterTest, AJumpRisesToItsHeightAndLands) {
    ground();
    CharacterMotor* m = character("Jumper");
    frames(3);
    auto* anim = m->getComponent<Animator>();
    m->jumpRequest = true;
    frames(1);
    EXPECT_TRUE(anim->getBool("Jump"));
    EXPECT_FALSE(m->isGrounded);
    // Cleared here so that the check after landing can tell whether a jump held in the air set the
    // trigger again.
    anim->resetTrigger("Jump");
    float peak = 0;
    int airFrames = 0;
    // The limit of 120 frames ends the loop if the character never comes down.
    while (!m->isGrounded && airFrames < 120) {
        m->jumpRequest = true;  // held: no second jump in the air
        frames(1);
        ++airFrames;
        peak = std::max(peak, m->object().position().y - kStandY);
    }
    EXPECT_NEAR(peak, m->jumpHeight, 0.05f);
    EXPECT_TRUE(m->isGrounded);
    // Rising to height h under gravity g takes sqrt(2h / g) seconds and falling takes the same,
    // hence the factor of 2; 60 turns seconds into frames. The slack covers the frame spent on the
    // take-off and the fixed steps.
    EXPECT_NEAR(airFrames, 2 * std::sqrt(2 * m->jumpHeight / m->gravity) * 60, 3);
    EXPECT_FALSE(anim->getBool("Jump"));
    EXPECT_NEAR(m->object().position().y, kStandY, 0.01f);
    // Crouched, it does not jump.
    for (int i = 0; i < 5; ++i) {
        m->crouchRequest = true;
        m->jumpRequest = true;
        frames(1);
    }
    EXPECT_TRUE(m->isGrounded);
}

TEST_F(CharacterTest, CrouchingLowersTheCapsuleAndStandingWaitsForHeadroom) {
    ground();
    CharacterMotor* m = character("Sneaker");
    auto* cc = m->getComponent<CharacterController>();
    frames(3);
    // A crouch has to be asked for again in each frame; passing false runs the same number of
    // frames without holding it.
    auto crouchFrames = [&](bool crouch, int n) {
        for (int i = 0; i < n; ++i) {
            m->crouchRequest = crouch;
            frames(1);
        }
    };
    crouchFrames(true, 2);
    EXPECT_TRUE(m->isCrouching);
    EXPECT_FLOAT_EQ(cc->height, 1.2f);
    // The capsule loses 0.6 m, from 1.8 to 1.2, and its centre drops by half of that. The bottom
    // stays at -0.3 - 0.6 = -0.9, where it is when standing.
    EXPECT_NEAR(cc->center.y, -0.3f, 1e-5f) << "the feet stay where they were";
    EXPECT_TRUE(m->getComponent<Animator>()->getBool("Crouch"));
    // Under a beam 1.5 m up it cannot stand; once the beam is gone it does.
    Object* beam = box("Beam", {0, 1.5f + 0.25f, 0}, {4, 0.5f, 4});
    // The beam's underside at 1.5 m clears the crouched 1.2 m but not the standing 1.8 m, so the
    // motor must stay down though nothing asks it to crouch.
    crouchFrames(false, 5);
    EXPECT_TRUE(m->isCrouching);
    EXPECT_FLOAT_EQ(cc->height, 1.2f);
    engine->destroyImmediate(beam);
    crouchFrames(false, 1);
    EXPECT_FALSE(m->isCrouching);
    EXPECT_FLOAT_EQ(cc->height, 1.8f);
    EXPECT_FLOAT_EQ(cc->center.y, 0);
    frames(3);
    EXPECT_NEAR(m->object().position().y, kStandY, 0.01f);
    EXPECT_TRUE(m->isGrounded);
}

TEST_F(CharacterTest, TheCharacterTurnsTowardItsLookTargetAtItsTurnSpeed) {
    ground();
    CharacterMotor* m = character("Turner");
    m->turnSpeed = 180;
    frames(1);
    // A target on its right: 90 degrees away, half a second at 180 degrees a second.
    for (int i = 0; i < 15; ++i) {
        // The target is taken from the current position each time, and its 3 m of height must not
        // tilt the body. At 3 degrees a frame, 15 frames make 45 degrees.
        m->setLookTarget(m->object().position() + Vec3{5, 3, 0});
        frames(1);
    }
    EXPECT_NEAR(m->object().eulerAngles().y, 45, 0.5f);
    // Thirty more frames would allow 90 further degrees, but the turn has to stop on the target
    // after 45 of them.
    for (int i = 0; i < 30; ++i) {
        m->setLookTarget(m->object().position() + Vec3{5, 3, 0});
        frames(1);
    }
    EXPECT_NEAR(m->object().eulerAngles().y, 90, 1e-3f);
    EXPECT_NEAR(m->object().forward().x, 1, 1e-4f);
    // Without a look target it turns the way it walks: behind it, the short way round.
    drive(m, {0, 0, -1}, 0.5f, 60);
    EXPECT_NEAR(m->object().forward().z, -1, 1e-4f);
    EXPECT_NEAR(m->object().rotation().x, 0, 1e-6f) << "upright";
}

TEST_F(CharacterTest, WeaponSwitchesOnlyOnTheGroundToADifferentSlot) {
    struct Case {
        std::int32_t current, slot;
        bool grounded, switched;
    };
    const Case cases[] = {{2, 0, true, true}, {2, 2, true, false}, {0, 1, false, false}, {1, 3, true, true}};
    for (const Case& c : cases) {
        // A bare motor with no object or engine is enough, since the switch is decided from its
        // own fields.
        CharacterMotor motor;
        motor.currentWeapon = c.current;
        motor.isGrounded = c.grounded;
        EXPECT_EQ(motor.switchWeapon(c.slot), c.switched) << c.current << " -> " << c.slot;
        EXPECT_EQ(motor.currentWeapon, c.switched ? c.slot : c.current);
        // A successful switch merely marks the change as begun; putting the new weapon in hand is
        // left to the motor's frames, as the next test shows.
        EXPECT_EQ(motor.isChangingWeapon, c.switched);
    }
}

TEST_F(CharacterTest, TheNewWeaponIsInHandAfterItsDrawTimeAndOnlyThenFires) {
    ground();
    CharacterMotor* m = character("Gunner");
    auto* pistol = m->object().addComponent<TestWeapon>();
    auto* rifle = m->object().addComponent<TestWeapon>();
    rifle->drawTime = 0.5f;
    m->weapons = {nullptr, pistol, rifle};
    m->currentWeapon = 1;
    frames(3);
    // The list keeps each call that told the weapon whether it is held, so a single entry also
    // shows that it was told once.
    EXPECT_EQ(pistol->held, std::vector<bool>{true}) << "the scene's weapon is in hand from the start";
    // The weapon not chosen is told at the start too, that it is put away.
    EXPECT_EQ(rifle->held, std::vector<bool>{false});
    EXPECT_EQ(pistol->holder.get(), &m->object());
    auto* anim = m->getComponent<Animator>();

    auto fireFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            m->fireRequest = true;
            m->fireTarget = {1, 2, 3};
            frames(1);
        }
    };
    fireFrames(2);
    EXPECT_EQ(pistol->shots, 2);
    EXPECT_EQ(pistol->lastTarget, (Vec3{1, 2, 3}));
    EXPECT_TRUE(anim->getBool("Fire"));
    EXPECT_TRUE(m->isAiming) << "firing raises the weapon";
    // The trigger stays set until something consumes it, so it is cleared before checking that an
    // unready weapon does not set it.
    anim->resetTrigger("Fire");
    pistol->ready = false;  // reloading: no shot, no trigger
    fireFrames(1);
    EXPECT_FALSE(anim->getBool("Fire"));

    // To the rifle: the pistol goes away at once, the rifle is in hand half a second later.
    ASSERT_TRUE(m->switchWeapon(2));
    // 27 frames are 0.45 s, just short of the rifle's 0.5 s, and the 4 that follow bring it to
    // 0.52 s. The fire request stays up throughout to show that none of it leaks through.
    fireFrames(27);
    EXPECT_TRUE(m->isChangingWeapon);
    EXPECT_EQ(m->weaponInHand(), nullptr);
    EXPECT_EQ(pistol->held, (std::vector<bool>{true, false}));
    EXPECT_EQ(rifle->shots, 0) << "no shot while the change is under way";
    fireFrames(4);
    EXPECT_FALSE(m->isChangingWeapon);
    EXPECT_EQ(m->weaponInHand(), rifle);
    EXPECT_EQ(rifle->held, (std::vector<bool>{false, true}));
    EXPECT_EQ(rifle->holder.get(), &m->object());
    EXPECT_GE(rifle->shots, 1);

    // Empty hands (slot 0) come at once; the AI's way of asking (setting the fields) works the same.
    m->isChangingWeapon = true;
    m->currentWeapon = 0;
    frames(1);
    EXPECT_FALSE(m->isChangingWeapon);
    EXPECT_EQ(m->weaponInHand(), nullptr);
    EXPECT_EQ(rifle->held.back(), false);
}

TEST_F(CharacterTest, AFatalHitRoutesTheDeathOnceAndTheDeadStandStill) {
    ground();
    CharacterMotor* m = character("Victim");
    auto* health = m->getComponent<CharacterHealth>();
    health->health = 100;
    health->maxHealth = 100;
    frames(2);
    HitInfo hit;
    hit.damage = 60;
    // The return value counts the components that took the message, so it also proves that both
    // are listening.
    EXPECT_EQ(engine->sendMessage(&m->object(), "OnHit", Value::ofData(hit)), 2) << "health and motor";
    EXPECT_FLOAT_EQ(health->health, 40);
    EXPECT_TRUE(m->isAlive);
    frames(1);
    EXPECT_TRUE(m->getComponent<Animator>()->getBool("Hit"));
    hit.damage = 40;  // exactly to zero: dead
    engine->sendMessage(&m->object(), "OnHit", Value::ofData(hit));
    EXPECT_FALSE(m->isAlive);
    EXPECT_EQ(hooks->deaths, 1);
    // The dead still receive hits. The hook is called again, while the motor's own death, counted
    // separately, must not be repeated.
    engine->sendMessage(&m->object(), "OnHit", Value::ofData(hit));
    EXPECT_EQ(hooks->deaths, 2) << "every fatal hit is routed";
    EXPECT_EQ(hooks->motorDeaths, 1) << "the motor dies once";

    const Vec3 at = m->object().position();
    for (int i = 0; i < 30; ++i) {
        m->inputMovement({1, 0, 0}, 1);
        // The look target lies to the left, so a dead character that still turned would no longer
        // face +z.
        m->setLookTarget(at + Vec3{-5, 0, 0});
        m->jumpRequest = true;
        frames(1);
    }
    EXPECT_NEAR(distance(m->object().position(), at), 0, 1e-3f);
    EXPECT_NEAR(m->object().forward().z, 1, 1e-4f);
    EXPECT_TRUE(m->getComponent<Animator>()->getBool("Dead"));

    // The mask has bit 3 set, and its raw value is 1 << 3 = 8, so the object lands on layer 8 and
    // not on layer 3.
    m->None = LayerMask{1u << 3};
    m->Sinkit();
    EXPECT_EQ(m->object().layer(), 8) << "the mask's value taken as a layer number";
    // Coming back has to restore both the health and the ability to move, so the same drive that
    // the dead ignored is tried again; ten frames at a run are about 0.9 m.
    m->ReSpawn();
    EXPECT_TRUE(m->isAlive);
    EXPECT_FLOAT_EQ(health->health, 100);
    drive(m, {1, 0, 0}, 1, 10);
    EXPECT_GT(m->object().position().x, at.x + 0.5f);
}

TEST_F(CharacterTest, ParametersTheControllerAssetLacksAreSkippedQuietly) {
    ground();
    std::string error;
    // Declares two parameters, of which the motor writes Speed; others it would set, such as
    // Grounded, are left out.
    auto asset = AnimatorController::parse(
        R"({"parameters": [{"name": "Speed", "type": "float"}, {"name": "Carry", "type": "bool"}],
            "layers": [{"name": "Base", "default": "Idle", "states": [{"name": "Idle"}]}]})",
        &error);
    ASSERT_TRUE(asset) << error;
    CharacterMotor* m = character("Carrier");
    // The model's animator sits on a child; the motor finds it there.
    engine->destroyImmediate(m->getComponent<Animator>());
    Object* model = engine->createObject("Model", &m->object());
    auto* anim = model->addComponent<Animator>();
    anim->controller = {"anim/player.json", asset};
    frames(2);
    drive(m, {0, 0, 1}, 1, 30);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1);
    EXPECT_FALSE(anim->getBool("Grounded")) << "not in the asset, so never written";
    // The motor sets its parameters as it runs, so a warning for each missing one would have
    // flooded the log.
    EXPECT_EQ(warnings(), 0);
}

TEST_F(CharacterTest, AClosedGateHoldsTheMotorStill) {
    ground();
    CharacterMotor* m = character("Held");
    auto* gun = m->object().addComponent<TestWeapon>();
    gun->drawTime = 0;
    m->weapons = {nullptr, gun};
    frames(3);
    // Closed after the character has settled, so that the exact comparison of positions below is
    // not upset by the last of its fall.
    hooks->closed = true;
    const Vec3 at = m->object().position();
    // The gate does not refuse the switch itself; the change is accepted and stays pending until
    // the motor is allowed to step.
    ASSERT_TRUE(m->switchWeapon(1));
    for (int i = 0; i < 60; ++i) {
        m->inputMovement({1, 0, 0}, 1);
        m->setLookTarget(at + Vec3{-5, 0, 0});
        m->fireRequest = true;
        m->crouchRequest = true;
        m->jumpRequest = true;
        frames(1);
    }
    EXPECT_EQ(m->object().position(), at);
    EXPECT_NEAR(m->object().forward().z, 1, 1e-4f);
    EXPECT_FALSE(m->isCrouching);
    EXPECT_TRUE(m->isChangingWeapon) << "the change waits too";
    EXPECT_EQ(gun->shots, 0);
    EXPECT_EQ(m->getComponent<Animator>()->getFloat("Speed"), 0.0f);
    // Open again, it carries on from there.
    hooks->closed = false;
    // The weapon's draw time is 0, so the pending change is finished in the first open frame.
    frames(1);
    EXPECT_FALSE(m->isChangingWeapon);
    drive(m, {1, 0, 0}, 1, 6);
    EXPECT_GT(m->object().position().x, at.x + 0.3f);
}

TEST_F(CharacterTest, HealthRegainsAfterTheFramesUpdatesAndShowsOnItsBars) {
    CharacterMotor* m = character("Wounded");
    auto* health = m->getComponent<CharacterHealth>();
    health->maxHealth = 200;
    health->health = 50;
    health->regeneration = 60;  // one a frame
    Object* bar = engine->createObject("Bar");
    // The odd y and z show that the bar's whole scale is written: x becomes the share of health
    // left and the other two become 1.
    bar->setLocalScale({1, 0.2f, 3});
    health->bar = bar;
    auto* fill = engine->createObject("Fill")->addComponent<Image>();
    health->healthBar = fill;
    frames(1);
    // The bars show the health the frame's updates left; the regeneration comes after them.
    EXPECT_NEAR(bar->localScale().x, 50.0f / 200, 1e-5f);
    EXPECT_EQ(bar->localScale().y, 1);
    EXPECT_EQ(bar->localScale().z, 1);
    EXPECT_NEAR(fill->fillAmount, 0.25f, 1e-5f);
    // The frame showed 50 of 200 and then added 60 / 60 = 1, so the bars run one frame behind the
    // value.
    EXPECT_NEAR(health->health, 51, 1e-3f);
    // From 51 it takes 149 frames to fill up, and the rest would push the health past 200 if it
    // were not capped.
    frames(300);
    EXPECT_FLOAT_EQ(health->health, 200) << "never above the maximum";
    EXPECT_FLOAT_EQ(fill->fillAmount, 1);
    // With time frozen (a dialog), nothing is regained.
    health->health = 10;
    // Regeneration goes by scaled time, so frames still run here but none of them adds health.
    engine->time().timeScale = 0;
    frames(30);
    EXPECT_FLOAT_EQ(health->health, 10);
}
