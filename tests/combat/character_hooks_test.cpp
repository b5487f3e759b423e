// The game's hooks into the character pack: the pause gate follows the gameplay manager's state, and
// the third-person camera follows the character chosen for the mission.
#include <functional>

#include "GameFixture.h"
#include "platform/character/ThirdPersonCamera.h"

using namespace cb;
using namespace cbtest;

namespace {

class CharacterHooksTest : public GameTest {
  protected:
    // The chosen player and a soldier of the mission, both driven every frame.
    void SetUp() override {
        GameTest::SetUp();
        loadGameplay();
        engine().frame(1.0 / 60);
        playerMotor = controller().Player->getComponent<CharacterMotor>();
        Object* soldier = engine().createObject("Soldier");
        soldier->addComponent<AIController>();
        soldierMotor = soldier->addComponent<CharacterMotor>();
        engine().frame(1.0 / 60);
    }
    // Whether each of the two moves when driven for a few frames: the player by its stick, the soldier
    // by its motor's input, as its AI would.
    std::pair<bool, bool> moves() {
        const Vec3 p = playerMotor->object().position(), s = soldierMotor->object().position();
        engine().input().setAxis("Horizontal", 1);
        for (int i = 0; i < 5; ++i) {
            soldierMotor->inputMovement({0, 0, 1}, 0.5f);
            engine().frame(1.0 / 60);
        }
        engine().input().setAxis("Horizontal", 0);
        return {distance(playerMotor->object().position(), p) > 0.1f,
                distance(soldierMotor->object().position(), s) > 0.1f};
    }
    CharacterMotor* playerMotor = nullptr;
    CharacterMotor* soldierMotor = nullptr;
};

}  // namespace

TEST_F(CharacterHooksTest, MotorsStandStillExactlyWhileTheManagerIsPaused) {
    // From creation the state is Paused; the intro's time runs, but no one moves before play.
    EXPECT_EQ(manager().State, GameStates::Paused);
    EXPECT_EQ(engine().time().timeScale, 1);
    EXPECT_EQ(moves(), std::make_pair(false, false));

    struct Case {
        const char* event;
        std::function<void()> act;
        bool open;
    };
    const Case cases[] = {
        {"play", [&] { manager().StartTheGamePlay(); }, true},
        {"pause", [&] { manager().OnTapPause(); }, false},
        {"resume", [&] { manager().OnTapResume(); }, true},
        {"success", [&] { manager().OnSuccess(); }, false},
        {"respawn after failure",
         [&] {
             handler().currentLevel = 0;
             handler().Progress = 1;
             manager().RestartOnFail();
         },
         true},
        {"intro's end",
         [&] {
             manager().State = GameStates::Paused;
             manager().StartPlay();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        c.act();
        engine().time().timeScale = 1;
        EXPECT_EQ(moves(), std::make_pair(c.open, c.open));
    }
}

TEST_F(CharacterHooksTest, TheGateStaysOpenUntilTheFailureDialogCloses) {
    manager().StartTheGamePlay();
    manager().OnFailAfter(3);
    seconds(2.8);
    EXPECT_EQ(moves(), std::make_pair(true, true)) << "between the death and OnFail";
    seconds(0.3);
    EXPECT_EQ(manager().State, GameStates::Paused);
    engine().time().timeScale = 1;
    EXPECT_EQ(moves(), std::make_pair(false, false));
}

TEST_F(CharacterHooksTest, TheCameraFollowsEntryCurrPlayerOfPlayers) {
    // Look 7 is character 2.
    store().setInt("SelectedTexture", 7);
    loadGameplay();
    ASSERT_EQ(GlobalScripts::CurrPlayer, 2);
    Object* cam = engine().createObject("GameCamera");
    auto* third = cam->addComponent<ThirdPersonCamera>();
    third->target = controller().Players[0];
    engine().frame(1.0 / 60);
    EXPECT_EQ(third->target.get(), controller().Players[2].get());
    // Out of range, it keeps to the pack's own choice and says so.
    GlobalScripts::CurrPlayer = 9;
    auto* another = engine().createObject("Another")->addComponent<ThirdPersonCamera>();
    markLog();
    engine().frame(1.0 / 60);
    EXPECT_EQ(another->target.get(), engine().findObjectOfType<PlayerController>()->owner());
    EXPECT_EQ(logCount("third-person camera: MissionController.Players has no entry 9", LogLevel::Warning),
              1);
}

TEST_F(CharacterHooksTest, ASceneWithoutAManagerLeavesTheGateOpen) {
    loadScene([](Engine& e) { e.createObject("Walker")->addComponent<CharacterMotor>(); }, "bare");
    auto* m = engine().findObjectOfType<CharacterMotor>();
    ASSERT_NE(m, nullptr);
    engine().frame(1.0 / 60);
    for (int i = 0; i < 10; ++i) {
        m->inputMovement({1, 0, 0}, 1);
        engine().frame(1.0 / 60);
    }
    EXPECT_GT(m->object().position().x, 0.5f);
}

// The soldiers' AI honours the same gate: a patrol stands and nobody is noticed while the manager is
// paused (before play too), and both go on after the in-place respawn and in the 3 s before a failure.
TEST_F(CharacterHooksTest, SoldiersPatrolAndNoticeOnlyWhileTheGateIsOpen) {
    Object* start = engine().createObject("Start");
    Object* end = engine().createObject("End");
    end->setPosition({40, 0, 0});
    Object* walker = engine().createObject("Walker");
    walker->setActive(false);
    walker->setPosition({0, 0, 100});
    walker->addComponent<CharacterMotor>();
    auto* patrol = walker->addComponent<AIController>();
    patrol->targetobj = end;
    patrol->back = start;
    patrol->pathdictance = 30;
    walker->setActive(true);
    Object* guard = engine().createObject("Guard");
    guard->addComponent<CharacterMotor>();
    auto* watcher = guard->addComponent<AIController>();
    guard->setPosition(controller().Player->position() + Vec3{0, 0, 3});
    // Moved along its patrol in the next half second?
    auto patrols = [&] {
        const Vec3 at = walker->position();
        seconds(0.5);
        return distance(walker->position(), at) > 0.5f;
    };

    EXPECT_FALSE(patrols()) << "before play";
    EXPECT_FALSE(watcher->isGettingAware());
    manager().StartTheGamePlay();
    EXPECT_TRUE(patrols()) << "in play";
    EXPECT_TRUE(watcher->isAware()) << "noticed, and acting after the reaction delay";
    manager().OnTapPause();
    engine().time().timeScale = 1;
    EXPECT_FALSE(patrols()) << "paused";
    manager().OnTapResume();
    manager().OnFailAfter(3);
    EXPECT_TRUE(patrols()) << "between the death and the failure";
    seconds(2.6);
    EXPECT_EQ(manager().State, GameStates::Paused);
    engine().time().timeScale = 1;
    EXPECT_FALSE(patrols()) << "failed";
    handler().currentLevel = 0;
    handler().Progress = 1;
    manager().RestartOnFail();
    EXPECT_TRUE(patrols()) << "respawned in place";
}
