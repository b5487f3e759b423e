// Hit points by tag, the player's shared pool, and what a death sets off.
#include "CombatFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

// Checks how one hit changes an object's own hit points, the static pool the player draws on and
// the two bars, and what a death sets off. The tests put a DamageManager into a combat scene, call
// ApplyDamage directly, then read back HP, plHP, bars, log lines and sounds. The tag decides which
// value a hit lowers: a non-player's death ends in an explosion, the player's in the failure
// panel. Loading a scene refills the pool, so a pool value meant for a hit has to be set after the
// load.
class DamageTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        // The pool is static and outlives a scene, so whatever an earlier test left in it is
        // replaced here.
        DamageManager::plHP = DamageManager::kPlayerPool;
        loadCombat();
    }
};

}  // namespace

// Each row is one hit on a new target. The player's damage comes off the pool and leaves its HP at
// 40000, a vehicle, turret or soldier loses its own HP, and a MissionObj loses neither but still
// makes a hit sound.
TEST_F(DamageTest, ApplyDamageByTag) {
    struct Case {
        const char* tag;
        int damage;
        int hpBefore;  // -1: as the start set it
        int poolBefore;
        int hpAfter, poolAfter;
        // Both bars move by the damage as a share of the full value, not to what is left. 100 on
        // an enemy of 400 takes 0.25 off the bar even when HP was set to 100, and 100 on the pool
        // of 8000 takes 0.0125 off the fill even when the pool held just 100.
        float barAfter, fillAfter;
        bool dies;
    };
    const Case cases[] = {
        {"Player", 100, -1, 8000, 40000, 7900, 1, 1 - 0.0125f, false},
        {"Player", 0, -1, 8000, 40000, 8000, 1, 1, false},
        {"Player", -40, -1, 8000, 40000, 8040, 1, 1, false},  // the fill is full at 1
        {"Player", 100, -1, 100, 40000, 0, 1, 1 - 0.0125f, true},
        {"tank", 100, -1, 8000, 400, 8000, 0.8f, 1, false},
        {"tank", 500, -1, 8000, 0, 8000, 0, 1, true},
        {"car1", 100, -1, 8000, 300, 8000, 0.75f, 1, false},
        {"enemy", 100, -1, 8000, 300, 8000, 0.75f, 1, false},
        {"turret", 100, -1, 8000, 300, 8000, 0.75f, 1, false},
        {"enemy", 0, -1, 8000, 400, 8000, 1, 1, false},
        {"enemy", -40, -1, 8000, 440, 8000, 1.1f, 1, false},
        {"enemy", 100, 100, 8000, 0, 8000, 0.75f, 1, true},
        {"enemy", 100, -5, 8000, -5, 8000, 1, 1, false},  // below 0: ignored, no sound
        {"MissionObj", 100, -1, 8000, 400, 8000, 1, 1, false},
        // A spent pool kills any armed object at its next hit, whatever its own hit points.
        {"tank", 1, -1, 0, 499, 0, 0.998f, 1, true},
        {"MissionObj", 0, -1, -3, 400, -3, 1, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " hit by " << c.damage << ", HP " << c.hpBefore
                                        << ", pool " << c.poolBefore);
        // Explosions and the failure panel are checked for the whole scene, so each row needs one
        // without the leftovers of the row before.
        loadCombat();
        DamageManager* d = damageable("Target" + std::to_string(n++), c.tag);
        EXPECT_EQ(d->HP, std::string(c.tag) == "Player" ? 40000 : std::string(c.tag) == "tank" ? 500 : 400);
        if (c.hpBefore != -1) d->HP = c.hpBefore;
        // This has to follow loadCombat, whose scene start sets the pool back to full.
        DamageManager::plHP = c.poolBefore;
        markLog();
        markSounds();
        d->ApplyDamage(c.damage);
        EXPECT_EQ(d->HP, c.hpAfter);
        EXPECT_EQ(DamageManager::plHP, c.poolAfter);
        EXPECT_FLOAT_EQ(barX(*d), c.barAfter);
        EXPECT_FLOAT_EQ(fill(*d), c.fillAfter);
        const int heard = soundsOf("hit1") + soundsOf("hit2");
        // -1 is the table's mark for HP left as it was, so a starting HP below 0 has to be written
        // as -2 or less; here it is -5.
        const bool ignored = c.hpBefore < -1;
        EXPECT_EQ(heard, ignored ? 0 : 1);
        // The line carries the pool as it stood before the hit. The bool on the right compares as
        // a count, 1 for the player and 0 for other tags.
        EXPECT_EQ(logCount("pl_Hitmm" + std::to_string(c.poolBefore)), std::string(c.tag) == "Player");
        const bool player = std::string(c.tag) == "Player";
        EXPECT_EQ(logCount("attacked!!!"), player && c.dies);
        EXPECT_EQ(!d->object().activeSelf(), !player && c.dies) << "a non-player is blown up";
        EXPECT_EQ(explosions(), !player && c.dies ? 1 : 0);
        EXPECT_EQ(active("/UICanvas/FailedPanel"), player && c.dies);
    }
}

// A death disarms and deactivates the object. Setting it active arms it again, and the next hit
// that leaves HP at 0 or less kills it anew, unless HP was already below 0 before that hit.
TEST_F(DamageTest, ANonPlayerDiesOnceUntilItIsEnabledAgain) {
    DamageManager* d = damageable("Turret", "turret");
    d->HP = 100;
    d->ApplyDamage(100);
    EXPECT_EQ(d->HP, 0);
    EXPECT_FALSE(d->armed());
    EXPECT_EQ(explosions(), 1);
    // HP exactly 0 is not below 0: a hit is still processed, but the disarmed object does not die again.
    d->object().setActive(true);
    EXPECT_TRUE(d->armed()) << "enabling re-arms it";
    d->ApplyDamage(0);
    EXPECT_EQ(explosions(), 2);
    EXPECT_FALSE(d->object().activeSelf());
    d->object().setActive(true);
    // HP is exactly 0 before this hit, so it is processed: 0 - 50 gives -50 and a third explosion.
    // The same hit starting from -50 is dropped, although the object is armed again.
    d->ApplyDamage(50);
    EXPECT_EQ(explosions(), 3);
    EXPECT_EQ(d->HP, -50);
    d->object().setActive(true);
    markSounds();
    d->ApplyDamage(50);
    EXPECT_EQ(explosions(), 3) << "below 0 every hit is ignored";
    EXPECT_TRUE(sounds().empty());
}

// The player is not disarmed by its death, so each further hit on the spent pool logs another
// death until the body is removed.
TEST_F(DamageTest, APlayerDeadThroughThePoolDiesAgainAtEveryHitAndIsRemovedAfter1point5s) {
    DamageManager* d = damageable("Player", "Player");
    DamageManager::plHP = 10;
    markLog();
    d->ApplyDamage(10);
    EXPECT_TRUE(d->armed());
    EXPECT_EQ(engine().clock().timeScale(), 0) << "the failure dialog froze time";
    d->ApplyDamage(10);
    d->ApplyDamage(10);
    EXPECT_EQ(logCount("attacked!!!"), 3);
    // The pool runs 10, 0, -10, -20 over the three hits. Each line names the value before its hit,
    // so -10 is the third hit's line.
    EXPECT_EQ(logCount("pl_Hitmm-10"), 1);
    // Time runs again (as the dialog's buttons make it): the body goes 1.5 s after the death.
    engine().clock().setTimeScale(1);
    seconds(1.4);
    EXPECT_TRUE(d->object().activeInHierarchy());
    seconds(0.2);
    EXPECT_EQ(find("/Player"), nullptr);
}

// An odd value such as 17 is put in before each call to show whether the call refills the pool.
TEST_F(DamageTest, ThePoolIsFullWheneverAMissionStarts) {
    DamageManager::plHP = -200;
    loadCombat();
    EXPECT_EQ(DamageManager::plHP, DamageManager::kPlayerPool) << "the scene's start";
    DamageManager::plHP = 17;
    manager().StartGame();
    EXPECT_EQ(DamageManager::plHP, DamageManager::kPlayerPool) << "the play button";
    DamageManager::plHP = 17;
    manager().StartPlay();
    EXPECT_EQ(DamageManager::plHP, 17) << "the intro's end keeps what the player has lost since";
}

// Mission 0, objective 1: the failure's restart stands the player up where it fell.
TEST_F(DamageTest, ARespawnInPlaceRefillsThePoolAndKeepsTheBody) {
    Object* player = controller().Player.get();
    // The component goes on the mission's own player, because the restart works on the body that
    // controller().Player refers to.
    auto* d = player->addComponent<DamageManager>();
    Object* bar = engine().createObject("PoolBar");
    bar->addComponent<Image>();
    d->plbar = bar;
    manager().StartGame();
    startObjectives();
    handler().Progress = 1;
    engine().frame(1.0 / 60);
    // One hit of the whole pool brings it to 0 and takes the fill from 1 to 0.
    d->ApplyDamage(DamageManager::kPlayerPool);
    ASSERT_TRUE(active("/UICanvas/FailedPanel"));
    EXPECT_FLOAT_EQ(fill(*d), 0);
    manager().RestartOnFail();
    EXPECT_EQ(DamageManager::plHP, DamageManager::kPlayerPool);
    EXPECT_FLOAT_EQ(fill(*d), 1);
    EXPECT_FALSE(active("/UICanvas/FailedPanel"));
    // The removal was due 1.5 s after the death, so 3 s runs well past it.
    seconds(3);
    EXPECT_TRUE(player->activeInHierarchy()) << "the removal that was due finds the player alive again";
    EXPECT_EQ(manager().State, GameStates::Start);

    // Dead again, and this time removed before anyone restarts: the restart starts the mission over.
    d->ApplyDamage(DamageManager::kPlayerPool);
    engine().clock().setTimeScale(1);
    seconds(1.6);
    // Once the body is removed the controller's reference reads null, and this is what sends
    // RestartOnFail to a full restart.
    ASSERT_EQ(controller().Player.get(), nullptr);
    markLog();
    manager().RestartOnFail();
    EXPECT_EQ(
        logCount("GameManager_KT70: no player to respawn in place; the mission restarts", LogLevel::Warning),
        1);
    engine().frame(1.0 / 60);
    EXPECT_FALSE(handler().Started) << "reloaded";
    EXPECT_TRUE(controller().Player->activeInHierarchy());
}

// The enemy's death needs the object tagged controls, the player's the one tagged MainCamera. A
// failed look-up costs the effect and one warning, while the death itself is still processed.
TEST_F(DamageTest, ALookUpThatFindsNothingWarnsOnceAndGoesOn) {
    DamageManager* enemy = damageable("Enemy", "enemy");
    DamageManager* player = damageable("Player", "Player");
    engine().destroyImmediate(engine().findWithTag("controls"));
    engine().findWithTag("MainCamera")->setTag("Untagged");
    markLog();
    enemy->ApplyDamage(400);
    EXPECT_EQ(countLevel(LogLevel::Warning), 1);
    EXPECT_EQ(logCount("DamageManager on /Enemy: no RocketColisionChecker on an object tagged controls; "
                       "nothing blows up",
                       LogLevel::Warning),
              1);
    // Marking the log again keeps the enemy's warning out of the player's count.
    markLog();
    player->ApplyDamage(DamageManager::kPlayerPool);
    EXPECT_EQ(countLevel(LogLevel::Warning), 1);
    EXPECT_EQ(logCount("DamageManager on /Player: no GameDialogs_KT70 on an object tagged MainCamera; no "
                       "failure dialog",
                       LogLevel::Warning),
              1);
    EXPECT_EQ(logCount("attacked!!!"), 1);
}
