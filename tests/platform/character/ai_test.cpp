// The enemy soldier's AI: noticing by distance, view and sight, the reaction delay, patrol legs, aiming,
// firing, distance keeping and hits that spread to friends, all through the soldier's motor.
#include <cmath>
#include <string>

#include "CharacterFixture.h"
#include "platform/character/AIController.h"
#include "platform/physics/BoxCollider.h"

using namespace cb;
using namespace cbtest;

namespace {

// Builds soldiers and players on a shared ground and drives them through the engine. Soldiers are
// CharacterTest characters with an AIController added, so what the AI decides can be read from the
// motor beside it.
class AiTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        ground();
    }

    // A soldier standing at `feet`, looking along `facing` (degrees of yaw; 0 is +z).
    AIController* soldier(const std::string& name, Vec3 feet, float facing = 0) {
        CharacterMotor* m = character(name, feet);
        // The rotation is set before the AI component is added, so the soldier already faces the
        // right way when its AI first runs.
        m->object().setRotation(Quat::euler(0, facing, 0));
        return m->object().addComponent<AIController>();
    }
    CharacterMotor* player(Vec3 feet) {
        CharacterMotor* m = character("Player", feet);
        m->object().setTag("Player");
        m->object().addComponent<PlayerController>();
        return m;
    }
    // The player's crouch toggle, pressed as a player would.
    void crouch(CharacterMotor* p) {
        // Key down for one frame and up for the next makes a single press of the toggle. A failed
        // ASSERT here leaves this helper but not the calling test.
        engine->input().keyEvent(Key::C, true);
        frames(1);
        engine->input().keyEvent(Key::C, false);
        frames(1);
        ASSERT_TRUE(p->isCrouching);
    }
    // A soldier made aware by a hit, left to settle its aim on a player who stands still.
    void hitAndSettle(AIController* ai) {
        // A hit skips the reaction delay, so nearly all of the 40 frames (two thirds of a second)
        // go to turning and aiming.
        HitInfo hit;
        hit.damage = 1;
        engine->sendMessage(&ai->object(), "OnHit", Value::ofData(hit));
        frames(40);
    }
    // What the soldier's next step asks of its motor, read before the motor carries it out.
    CharacterMotor& decide(AIController* ai) {
        // The AI is stepped by hand, outside the engine's frame, because the motor clears its
        // movement input once its own step has used it.
        ai->onFrame();
        return *ai->getComponent<CharacterMotor>();
    }
    // The AI still writes its requests to a motor held this way, but the soldier neither moves nor
    // turns, so the distance set by a test stays exact.
    static void holdStill(CharacterMotor* m) {
        m->walkSpeed = m->runSpeed = m->crouchSpeed = 0;
        m->turnSpeed = 0;
    }
    // Empties the scene between table cases; a soldier or player left over would be seen or would
    // spread its alarm in the next case. The ground is kept for reuse.
    void clear() {
        for (Object* o : engine->roots())
            if (o->name() != "Ground") engine->destroyImmediate(o);
    }
};

}  // namespace

TEST_F(AiTest, NoticingByDistanceViewAndSight) {
    struct Case {
        const char* what;
        Vec3 player;  // feet; the soldier stands at the origin looking along +z
        bool crouched;
        float sight;
        const char* blocker;  // "wall", "trigger" or none
        bool noticed;
    };
    // The last two rows place the player 15 m away by angle: 15 * sin 85 = 14.94 and 15 * cos 85 =
    // 1.31. With 75 degrees noticed and 85 not, the edge of the view lies between them. The first
    // two rows show that a standing player is noticed close behind, outside that view, and a
    // crouching one is not.
    const Case cases[] = {
        {"crouching, 3 behind", {0, 0, -3}, true, 20, nullptr, false},
        {"standing, 3 behind", {0, 0, -3}, false, 20, nullptr, true},
        {"crouching, 3 in front", {0, 0, 3}, true, 20, nullptr, true},
        {"15 in front, sight 20", {0, 0, 15}, false, 20, nullptr, true},
        {"15 in front, sight 10", {0, 0, 15}, false, 10, nullptr, false},
        {"15 in front behind a wall", {0, 0, 15}, false, 20, "wall", false},
        {"15 in front behind a trigger volume", {0, 0, 15}, false, 20, "trigger", true},
        {"15 at 85 degrees", {14.94f, 0, 1.31f}, false, 20, nullptr, false},
        {"15 at 75 degrees", {14.49f, 0, 3.88f}, false, 20, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterMotor* p = player(c.player);
        frames(2);
        if (c.crouched) crouch(p);
        if (c.blocker) {
            // The box fills z 7.75 to 8.25 and reaches from the ground to 3 m, squarely between
            // the soldier at 0 and the player at 15. Wall and trigger differ in nothing but
            // isTrigger.
            Object* b = box(c.blocker, {0, 1.5f, 8}, {4, 3, 0.5f});
            b->getComponent<BoxCollider>()->isTrigger = std::string(c.blocker) == "trigger";
        }
        // The soldier comes last, after the crouch has taken effect; created earlier, it could
        // notice the player while he was still standing.
        AIController* ai = soldier("Soldier", {});
        ai->SightDistance = c.sight;
        // Three frames are 0.05 s, well inside the 0.3 s reaction delay, so noticing can be seen
        // while awareness is still to come.
        frames(3);
        EXPECT_EQ(ai->isGettingAware(), c.noticed);
        EXPECT_FALSE(ai->isAware()) << "the reaction delay comes first";
        clear();
    }
}

TEST_F(AiTest, AfterNoticingItPatrolsForTheReactionTimeThenAimsWhereThePlayerWas) {
    Object* start = engine->createObject("Start");
    Object* end = engine->createObject("End");
    end->setPosition({10, 0, 0});
    CharacterMotor* p = player({2, 0, 4});
    frames(2);
    CharacterMotor* m = character("Soldier");
    // Kept inactive while the fields are filled in, because the patrol's start runs on activation
    // and needs its two ends by then.
    m->object().setActive(false);
    auto* ai = m->object().addComponent<AIController>();
    ai->targetobj = end;
    ai->back = start;
    // A leg of 5 s outlasts the whole test, so no change of leg disturbs the walking magnitude
    // checked below.
    ai->pathdictance = 5;
    ai->MinStandDistance = 2;  // the player's distance lies in its band: once aware it stands
    ai->MaxStandDistance = 10;
    m->object().setActive(true);
    const Vec3 noticedAt = p->object().position();

    frames(1);
    ASSERT_TRUE(ai->isGettingAware());
    int patrolFrames = 1;
    // The limit of 60 turns a soldier that never becomes aware into a failed check instead of an
    // endless loop.
    while (!ai->isAware() && patrolFrames < 60) {
        EXPECT_FLOAT_EQ(m->appliedMagnitude(), 0.5f) << "still walking its leg, frame " << patrolFrames;
        frames(1);
        ++patrolFrames;
    }
    // The first frame did the noticing, so it is taken off the count: 19 frames in all mean 18 /
    // 60 = 0.3 s of delay. Two frames of slack allow for rounding.
    EXPECT_NEAR((patrolFrames - 1) / 60.0, 0.3, 2.0 / 60);
    EXPECT_FLOAT_EQ(distance(ai->aimTarget(), noticedAt + Vec3{0, 1, 0}), 0);
    frames(1);
    EXPECT_FLOAT_EQ(m->appliedMagnitude(), 0) << "aware, within its band, it stands";
}

TEST_F(AiTest, AnAwareSoldierKeepsItsDistance) {
    struct Case {
        float distance;
        float magnitude;
        float way;  // +1 toward the player, -1 away, 0 no input
    };
    // With the band set to 5 to 20, being 1 m too near asks for a walk away and 2 m too near for a
    // run. On the far side 2 m too many is a walk and 10 m a run.
    const Case cases[] = {{3, 1, -1}, {4, 0.5f, -1}, {10, 0, 0}, {22, 0.5f, 1}, {30, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.distance << " away");
        player({c.distance, 0, 0});
        AIController* ai = soldier("Soldier", {});
        ai->MinStandDistance = 5;
        ai->MaxStandDistance = 20;
        // Without this the soldier would walk back into its band during the 40 settling frames and
        // the distances in the table would no longer hold.
        holdStill(ai->getComponent<CharacterMotor>());
        hitAndSettle(ai);
        ASSERT_TRUE(ai->isAware());
        const CharacterMotor& m = decide(ai);
        EXPECT_FLOAT_EQ(m.movementMagnitude, c.magnitude);
        EXPECT_NEAR(m.movementDirection.x, c.way, 1e-4f);
        EXPECT_NEAR(m.movementDirection.y, 0, 1e-4f);
        clear();
    }
}

TEST_F(AiTest, ItFiresOnlyWithFireAndTurnsItsAimOnlyWithLook) {
    struct Case {
        bool fire, look;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "Fire " << c.fire << ", Look " << c.look);
        CharacterMotor* p = player({8, 0, 0});
        AIController* ai = soldier("Soldier", {});
        auto* gun = engine->createObject("Gun", &ai->object())->addComponent<TestWeapon>();
        gun->drawTime = 0;
        auto* m = ai->getComponent<CharacterMotor>();
        m->weapons = {gun};
        ai->Fire = c.fire;
        ai->Look = c.look;
        ai->MinStandDistance = 2;
        // The speeds are zeroed to keep the player 8 m away, but turnSpeed is left alone because
        // the turn toward the player is part of what Look decides.
        m->walkSpeed = m->runSpeed = 0;
        hitAndSettle(ai);
        const Vec3 aim = p->object().position() + Vec3{0, 1, 0};
        // The current aim reaches the player in all four cases; Look decides whether the body and
        // the shots follow it.
        EXPECT_LT(distance(ai->currentAim(), aim), 0.5f);
        EXPECT_EQ(gun->shots > 0, c.fire);
        if (c.fire) {
            // Compares two booleans, so with Look off a shot that lands near the player fails the
            // test as surely as a miss does with Look on.
            EXPECT_EQ(distance(gun->lastTarget, aim) < 0.5f, c.look) << "aimed where it looks";
        }
        // The player stands at +x, a quarter turn to the soldier's right.
        EXPECT_NEAR(ai->object().eulerAngles().y, c.look ? 90 : 0, 1);
        clear();
    }
}

TEST_F(AiTest, AHitMakesTheSoldierAwareAndSpreadsToFriendsWithinTheirOwnDistance) {
    // Far out of reach, so that a hit is the one thing that can alert these soldiers.
    player({0, 0, 200});
    AIController* hit = soldier("Hit", {});
    AIController* near = soldier("Near", {8, 0, 0});  // 8 < its 12
    AIController* far = soldier("Far", {30, 0, 0});   // 30 > its 12
    AIController* keen = soldier("Keen", {20, 0, 0});
    // It stands 20 m from the one hit, beyond the usual 12 but within its own 25, which shows that
    // the listener's distance counts and not that of the soldier hit.
    keen->FriendHurtDistance = 25;
    frames(2);
    HitInfo h;
    h.damage = 1;
    engine->sendMessage(&hit->object(), "OnHit", Value::ofData(h));
    EXPECT_TRUE(hit->isAware()) << "no reaction delay for a hit";
    EXPECT_TRUE(near->isAware());
    EXPECT_FALSE(far->isAware());
    EXPECT_TRUE(keen->isAware());
    // Another hit on a soldier already aware tells nobody.
    far->FriendHurtDistance = 100;
    // At 30 m, well inside its new distance of 100, the far soldier would hear this hit if it were
    // passed on.
    engine->sendMessage(&hit->object(), "OnHit", Value::ofData(h));
    EXPECT_FALSE(far->isAware());
    frames(1);
    EXPECT_FALSE(far->isGettingAware());
}

TEST_F(AiTest, PatrolLegsAlternateByNameUntilTheSoldierIsAware) {
    player({0, 0, 200});
    Object* start = engine->createObject("Start");
    Object* end = engine->createObject("End");
    end->setPosition({10, 0, 0});
    CharacterMotor* m = character("Soldier");
    m->object().setActive(false);
    auto* ai = m->object().addComponent<AIController>();
    ai->targetobj = end;
    ai->back = start;
    // One second, or about 60 frames, for each leg. The waits of 55 and then 10 frames below stop
    // just short of a change of leg and then step over it.
    ai->pathdictance = 1;
    mark = Log::written();
    m->object().setActive(true);
    // Returns what was logged since the last call and moves the mark on, so each check sees new
    // lines alone.
    auto logged = [&] {
        std::vector<std::string> out;
        for (const LogLine& l : Log::since(mark)) out.push_back(l.text);
        mark = Log::written();
        return out;
    };
    EXPECT_EQ(logged(), (std::vector<std::string>{"turn", "walk on start"}));
    EXPECT_TRUE(ai->walk);
    EXPECT_FALSE(ai->turn);
    EXPECT_EQ(distance(ai->target3, end->position()), 0);
    const float x0 = m->object().position().x;
    // At the walking speed of 2 m/s, 55 frames cover about 1.8 m, which clears the 1.5 m asked
    // for.
    frames(55);
    EXPECT_GT(m->object().position().x, x0 + 1.5f) << "out along target (+x)";
    EXPECT_TRUE(logged().empty());
    frames(10);
    EXPECT_EQ(logged(), std::vector<std::string>{"walk"});
    EXPECT_TRUE(ai->turn);
    const float x1 = m->object().position().x;
    frames(55);
    EXPECT_LT(m->object().position().x, x1 - 1.5f) << "back along target4 (-x)";
    frames(10);
    EXPECT_EQ(logged(), std::vector<std::string>{"turn"});

    HitInfo h;
    engine->sendMessage(&m->object(), "OnHit", Value::ofData(h));
    // Three seconds would hold several more changes of leg if the patrol were still running.
    frames(180);
    EXPECT_TRUE(logged().empty()) << "the patrol stops for good at the end of the leg";
    EXPECT_TRUE(ai->walk);
}

TEST_F(AiTest, AClosedGateOrADeadSoldierNoticesNothing) {
    player({0, 0, 3});
    AIController* ai = soldier("Soldier", {});
    hooks->closed = true;
    frames(10);
    EXPECT_FALSE(ai->isGettingAware());
    EXPECT_FALSE(ai->isAware());
    // Killed before the gate opens, so there is no frame in which the soldier is both alive and
    // free to look.
    ai->getComponent<CharacterMotor>()->isAlive = false;
    hooks->closed = false;
    frames(10);
    EXPECT_FALSE(ai->isGettingAware());
    ai->getComponent<CharacterMotor>()->isAlive = true;
    // A single frame is enough, which shows that the player was in plain view during both waits.
    frames(1);
    EXPECT_TRUE(ai->isGettingAware());
}
