// The game's death hooks in the character pack: fatal hits on targets and explosives, soldiers' kills,
// sinking and removal, the player's death failing the mission, and deaths before the first objective.
#include "CombatFixture.h"
#include "platform/character/HitInfo.h"
#include "platform/minimap/MinimapItem.h"

using namespace cb;
using namespace cbtest;

namespace {

// Drives deaths through the character pack's OnHit message and checks what the game makes of them.
// A hit lowers the health; a fatal one either blows up a tagged target or kills the character,
// which lowers the objective's enemy count or fails the mission. Kills count only after
// startObjectives has set up the objective, so the tests call StartGame first and startObjectives
// next, and one of them puts a death between the two. The delayed effects are checked just before
// and just after they are due.
class DeathHooksTest : public CombatTest {
  protected:
    void hit(Object* o, float damage) {
        HitInfo h;
        h.damage = damage;
        h.target = o;
        // The hit travels as a message, not as a call on the health component, so the object's own
        // handlers for OnHit decide what happens.
        engine().sendMessage(o, "OnHit", Value::ofData(h));
    }
    // A soldier of the scene: health, motor, AI and a minimap marker.
    Object* soldier(const std::string& name, float health = 300) {
        Object* o = engine().createObject(name);
        o->setTag("enemy");
        o->addComponent<CharacterHealth>()->health = health;
        auto* motor = o->addComponent<CharacterMotor>();
        // The value is distinctive on purpose of the check: a dead soldier ends up on layer 9, the
        // mask's value taken as a layer number and not as a set of bits.
        motor->None = LayerMask{9};
        o->addComponent<AIController>();
        o->addComponent<MinimapItem>();
        return o;
    }
    // The number of placed objects is what the handler's Enemies starts from: three objects give
    // 3.
    static Objective killObjective(Engine& e, int enemies) {
        std::vector<AssociatedObject> objects;
        for (int i = 0; i < enemies; ++i) objects.push_back(placed(e, "Placed" + std::to_string(i)));
        return objective(ObjectiveTypes::Kill, std::move(objects));
    }
};

}  // namespace

// Untagged is the counterexample: it dies as a character and stays active, while the two target
// tags are deactivated with isAlive still true.
TEST_F(DeathHooksTest, AFatalHitOnAnExplosiveOrAMissionTargetBlowsItUp) {
    loadCombat();
    for (const char* tag : {"explosive", "MissionObj", "Untagged"}) {
        SCOPED_TRACE(tag);
        Object* o = engine().createObject(std::string("Barrel-") + tag);
        o->setTag(tag);
        o->addComponent<CharacterHealth>()->health = 300;
        auto* motor = o->addComponent<CharacterMotor>();
        engine().frame(1.0 / 60);
        markLog();
        // 300 - 299 leaves 1, so nothing happens yet, and the next hit of 1 brings the health to
        // exactly 0.
        hit(o, 299);
        EXPECT_TRUE(o->activeSelf()) << "health left";
        hit(o, 1);  // exactly 0 is dead
        const bool target = std::string(tag) != "Untagged";
        EXPECT_EQ(logCount("explode"), target ? 1 : 0);
        EXPECT_EQ(o->activeSelf(), !target) << "handed to the RocketColisionChecker on control";
        EXPECT_EQ(motor->isAlive, target) << "only the others hear OnDead";
    }
}

// Three enemies are set and two soldiers die, so the count ends at 1 and does not reach 0 during
// the test.
TEST_F(DeathHooksTest, ADyingSoldierCountsOneKillHoweverManyFatalHitsThenSinksAndGoes) {
    loadCombat(0, 5, [](Engine& e, ObjectiveHandler& h) {
        Level m = plainMission("Kill", 0);
        m.All.push_back(killObjective(e, 3));
        m.All.push_back(objective(ObjectiveTypes::Secure));
        h.AllObjectives.push_back(m);
    });
    manager().StartGame();
    startObjectives();
    ASSERT_EQ(handler().Enemies, 3);
    Object* s = soldier("Soldier");
    engine().frame(1.0 / 60);
    const double died = engine().time().time;
    // Each hit of 400 exceeds the full health of 300, so all four are fatal by themselves, yet the
    // count drops by just one.
    for (int i = 0; i < 4; ++i) hit(s, 400);
    EXPECT_EQ(handler().Enemies, 2);
    EXPECT_FALSE(s->getComponent<CharacterMotor>()->isAlive);
    EXPECT_TRUE(s->getComponent<MinimapItem>()->hidden);
    // Another soldier dying counts too, whether or not the objective names it.
    hit(soldier("Other"), 300);
    EXPECT_EQ(handler().Enemies, 1);

    while (engine().time().time - died < 2.95) engine().frame(1.0 / 60);
    EXPECT_EQ(s->layer(), 0);
    seconds(0.1);
    EXPECT_EQ(s->layer(), 9) << "sunk to the layer numbered by its None mask";
    while (engine().time().time - died < 4.95) engine().frame(1.0 / 60);
    EXPECT_NE(find("/Soldier"), nullptr);
    seconds(0.1);
    EXPECT_EQ(find("/Soldier"), nullptr) << "removed 5 s after its death";
}

TEST_F(DeathHooksTest, ThePlayersDeathFailsTheMissionThreeSecondsLater) {
    loadCombat();
    manager().StartGame();
    startObjectives();
    Object* player = controller().Player.get();
    hit(player, 299);
    hit(player, 2000);
    // This hit lands on a player who is already dead, and the mission still fails 3 s after the
    // death.
    hit(player, 2000);
    EXPECT_FALSE(player->getComponent<CharacterMotor>()->isAlive);
    // 2.9 s and then 3.1 s after the death lie on either side of the 3 s delay.
    seconds(2.9);
    EXPECT_FALSE(active("/UICanvas/FailedPanel"));
    EXPECT_EQ(manager().State, GameStates::Start) << "the gate stays open until the failure";
    seconds(0.2);
    EXPECT_TRUE(active("/UICanvas/FailedPanel"));
    EXPECT_EQ(manager().State, GameStates::Paused);
}

// The play button lets time and the soldiers run before the intro's end sets up objective 0.
TEST_F(DeathHooksTest, ADeathBeforeTheFirstObjectiveIsSetUpCountsForNothing) {
    loadCombat(0, 5, [](Engine& e, ObjectiveHandler& h) {
        Level m = plainMission("Kill", 0);
        m.All.push_back(objective(ObjectiveTypes::Kill, {spawned(e, "Guard"), spawned(e, "Sentry")}));
        m.All.push_back(objective(ObjectiveTypes::Secure));
        h.AllObjectives.push_back(m);
    });
    manager().StartGame();
    markLog();
    // StartGame has run but startObjectives has not, so there is no enemy count to lower: the kill
    // is logged as a warning, and neither Progress nor the fade moves.
    hit(soldier("Early"), 300);
    EXPECT_EQ(logCount("ObjectiveHandler: kill before mission 0 was set up; ignored", LogLevel::Warning), 1);
    EXPECT_EQ(handler().Progress, 0);
    EXPECT_FALSE(handler().fading);

    startObjectives();
    // 120 frames are 2 s, time for a wrongly counted early kill to show up as progress, a fade or
    // a second spawn.
    for (int i = 0; i < 120; ++i) engine().frame(1.0 / 60);
    EXPECT_EQ(handler().Progress, 0);
    EXPECT_EQ(handler().Enemies, 2);
    EXPECT_FALSE(handler().fading);
    // The count goes by the clones' names, since spawned characters are copies. A second set-up of
    // objective 0 would give 4 instead of 2.
    int guards = 0;
    for (Object* o : engine().objects())
        guards += o->name() == "Guard(Clone)" || o->name() == "Sentry(Clone)";
    EXPECT_EQ(guards, 2) << "objective 0's characters spawned once";
    hit(soldier("Later"), 300);
    EXPECT_EQ(handler().Enemies, 1);
}

TEST_F(DeathHooksTest, WithoutAHandlerOnControlATargetsDeathWarnsOnce) {
    loadCombat();
    // Character health looks for the handler under the tag control, whereas DamageManager looks
    // under controls, so this is the object to remove here.
    engine().destroyImmediate(engine().findWithTag("control"));
    Object* o = engine().createObject("Barrel");
    o->setTag("explosive");
    o->addComponent<CharacterHealth>()->health = 10;
    markLog();
    hit(o, 10);
    EXPECT_EQ(countLevel(LogLevel::Warning), 1);
    EXPECT_EQ(logCount("character health on /Barrel: no RocketColisionChecker on an object tagged control; "
                       "nothing blows up",
                       LogLevel::Warning),
              1);
    // Without a handler nothing deactivates the barrel, so it stays in the scene although its
    // health is 0.
    EXPECT_TRUE(o->activeSelf());
}
