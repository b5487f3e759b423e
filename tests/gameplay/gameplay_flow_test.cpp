/*
 * Drives the gameplay manager and its dialogs through starting, pausing, failing, succeeding,
 * rating and moving on, then checks sounds, touch controls and texts in a second group. The
 * mission index is static and the store outlives a scene, so tests set the index before loading
 * and read both afterwards to see what a mission passes on. Delayed dialogs are checked by running
 * simulated time to just before and just after their moment. A reload takes effect in the next
 * frame and destroys the scene's objects, so pointers fetched earlier are then dead.
 */
#include "GameFixture.h"
#include "core/StoreKeys.h"
#include "platform/engine/ApplicationQuit.h"

using namespace cb;

namespace cbtest {
namespace {

using GameplayFlow = GameTest;

// The scene started and play begun, as after the play button.
void startPlay(GameManager_KT70& m, Engine& e) {
    // The frame has to come first: the manager puts itself back to Paused when it starts, which
    // would undo a StartGame called before it.
    e.frame(1.0 / 60);
    m.StartGame();
}

TEST_F(GameplayFlow, ManagerAndDialogsPublishThemselvesPaused) {
    loadGameplay();
    EXPECT_EQ(manager().State, GameStates::Paused);
    // Moves the state away from Paused, so the check after the frame shows that starting sets it
    // again.
    manager().State = GameStates::Start;
    engine().frame(1.0 / 60);
    EXPECT_EQ(manager().State, GameStates::Paused);  // again when it starts
    EXPECT_FALSE(dialogs().diaCalled);
}

TEST_F(GameplayFlow, PlayButtonStartsPlayWithTheMissionsHealth) {
    struct Case {
        int mission;
        float health, maximum, regeneration;
    };
    // Missions 0 and 3 keep what the scene gives the character (300, 4000, regeneration 0 here).
    const Case cases[] = {{0, 300, 4000, 0.5f},
                          {1, 3000, 3000, 5},
                          {2, 1500, 1500, 0.5f},
                          {3, 300, 4000, 0.5f},
                          {4, 3500, 3500, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        GlobalScripts::CurrLevelIndex = c.mission;
        loadGameplay();
        auto* health = find("Player0")->getComponent<CharacterHealth>();
        engine().frame(1.0 / 60);
        // Set after the first frame to a value no mission assigns, so 0.5 at the end means
        // StartGame left regeneration alone.
        health->regeneration = 0.5f;
        // Time is stopped and the controls are hidden beforehand, so StartGame has to bring both
        // back itself.
        engine().clock().setTimeScale(0);
        find("GameControls")->setActive(false);
        manager().StartGame();
        EXPECT_EQ(engine().clock().timeScale(), 1.0f);
        EXPECT_EQ(manager().State, GameStates::Start);
        EXPECT_TRUE(manager().GamePlayed);
        EXPECT_TRUE(active("GameControls"));
        EXPECT_TRUE(active("Enemies" + std::to_string(c.mission)));
        EXPECT_FLOAT_EQ(health->health, c.health);
        EXPECT_FLOAT_EQ(health->maxHealth, c.maximum);
        EXPECT_FLOAT_EQ(health->regeneration, c.regeneration);
    }
}

TEST_F(GameplayFlow, IntroEndStartsPlayAndHidesThePlayButtonInMissionZeroOnly) {
    // Mission 0 and one other are enough to show the difference: play starts in both, but only
    // mission 0 loses its play button.
    for (int mission : {0, 1}) {
        GlobalScripts::CurrLevelIndex = mission;
        loadGameplay();
        engine().frame(1.0 / 60);
        markLog();
        manager().StartPlay();
        EXPECT_EQ(logCount("start play"), 1);
        EXPECT_EQ(active("PlayButton"), mission != 0);
        EXPECT_EQ(manager().State, GameStates::Start);
    }
}

TEST_F(GameplayFlow, PauseFreezesAndResumeGoesOn) {
    loadGameplay();
    startPlay(manager(), engine());
    // Pausing changes five things: the clock, the state, the panel, the controls and the pause
    // button. Resuming must restore every one of them.
    manager().OnTapPause();
    EXPECT_EQ(engine().clock().timeScale(), 0.0f);
    EXPECT_EQ(manager().State, GameStates::Paused);
    EXPECT_TRUE(active("PausedPanel"));
    EXPECT_FALSE(active("GameControls"));
    EXPECT_FALSE(active("PauseBtn"));
    manager().OnTapResume();
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
    EXPECT_EQ(manager().State, GameStates::Start);
    EXPECT_FALSE(active("PausedPanel"));
    EXPECT_TRUE(active("GameControls"));
    EXPECT_TRUE(active("PauseBtn"));
}

TEST_F(GameplayFlow, FailureShowsItsDialogThreeSecondsLaterAndOnlyOnce) {
    loadGameplay();
    startPlay(manager(), engine());
    // The argument is the delay in seconds. Play goes on during the wait, so the state is still
    // Start at 2.9 and the dialog is up at 3.1.
    manager().OnFailAfter(3);
    seconds(2.9);
    EXPECT_FALSE(active("FailedPanel"));
    EXPECT_EQ(manager().State, GameStates::Start);
    seconds(0.2);
    EXPECT_TRUE(active("FailedPanel"));
    EXPECT_EQ(manager().State, GameStates::Paused);
    EXPECT_EQ(engine().clock().timeScale(), 0.0f);
    EXPECT_TRUE(dialogs().diaCalled);
    EXPECT_TRUE(GameDialogs_KT70::isGameOver);

    // A second report shows nothing more.
    find("FailedPanel")->setActive(false);
    // The panel was hidden by hand, so if this second call got past the guard the panel would be
    // visible again.
    dialogs().Dia_Failed();
    EXPECT_FALSE(active("FailedPanel"));
}

TEST_F(GameplayFlow, TimeUpShowsTheFailurePanelWithoutTheGuard) {
    loadGameplay();
    startPlay(manager(), engine());
    dialogs().Dia_Failed();
    // Starts away from 0, so that clearing the inventory flag can be seen.
    store().setInt(StoreKeys::InventoryStoredToLoad, 7);
    dialogs().Dia_TimesUp();
    EXPECT_TRUE(active("FailedPanel"));
    EXPECT_EQ(store().getInt(StoreKeys::InventoryStoredToLoad), 0);
    EXPECT_EQ(engine().clock().timeScale(), 0.0f);
}

// In mission 0 at objective 1 or 2 the player respawns in place; anywhere else the scene reloads.
TEST_F(GameplayFlow, RestartAfterFailureRespawnsEarlyInMissionZeroAndReloadsOtherwise) {
    struct Case {
        int mission, progress;
        bool respawn;
    };
    // The respawn needs mission 0 and progress 1 or 2 together: progress 0 or 3 in mission 0
    // reloads, and so does progress 1 in mission 1.
    const Case cases[] = {{0, 1, true}, {0, 2, true}, {0, 0, false}, {0, 3, false}, {1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + " progress " + std::to_string(c.progress));
        GlobalScripts::CurrLevelIndex = c.mission;
        loadGameplay();
        startPlay(manager(), engine());
        handler().Progress = c.progress;
        Object* player = find("Player0");
        auto* motor = player->getComponent<CharacterMotor>();
        auto* health = player->getComponent<CharacterHealth>();
        // The player is put into the dead state by hand, so a respawn has to restore both the
        // motor and the health.
        motor->isAlive = false;
        health->health = 0;
        manager().OnFail();
        markLog();
        // The reference turns false once its object is destroyed, which tells a reload from a
        // respawn in the same scene.
        const Ref<Object> before(find("UICanvas"));
        manager().RestartOnFail();
        // Only a respawn at progress 1 writes this line; at progress 2 the respawn happens without
        // it.
        EXPECT_EQ(logCount("here"), c.respawn && c.progress == 1 ? 1 : 0);
        EXPECT_EQ(engine().clock().timeScale(), 1.0f);
        engine().frame(1.0 / 60);
        EXPECT_EQ(static_cast<bool>(before), c.respawn);  // a reload replaces every object
        // After a reload motor and health point into the destroyed scene, so the checks below may
        // run only for a respawn.
        if (!c.respawn) continue;
        EXPECT_TRUE(motor->isAlive);
        EXPECT_FLOAT_EQ(health->health, health->maxHealth);
        EXPECT_FALSE(active("FailedPanel"));
        EXPECT_TRUE(active("GameControls"));
        EXPECT_TRUE(active("PauseBtn"));
        EXPECT_EQ(manager().State, GameStates::Start);
        EXPECT_EQ(handler().Progress, c.progress);
    }
}

TEST_F(GameplayFlow, AFailureAfterARespawnShowsTheFailurePanelAgain) {
    loadGameplay();
    startPlay(manager(), engine());
    handler().Progress = 1;
    manager().OnFailAfter(3);
    seconds(3.1);
    ASSERT_TRUE(active("FailedPanel"));
    // The respawn stays in the same scene, so it must also reset the guard that lets the failure
    // dialog appear only once. Otherwise the second failure would leave the player without a
    // panel.
    manager().RestartOnFail();
    ASSERT_FALSE(active("FailedPanel"));
    manager().OnFailAfter(3);
    seconds(3.1);
    EXPECT_TRUE(active("FailedPanel"));
    EXPECT_EQ(manager().State, GameStates::Paused);
    EXPECT_EQ(engine().clock().timeScale(), 0.0f);
}

TEST_F(GameplayFlow, SuccessDialogAdvancesAndSavesTheMissionAndRaisesTank1) {
    struct Case {
        int mission;
        std::optional<int> tank1Before, tank1After;
    };
    // After mission 2 a stored Tank1 of 5 or 3 ends as 4, while 2 stays 2. Mission 3 leaves a 0
    // alone, and after mission 0 an absent key is still absent, which is why the values are
    // optional.
    const Case cases[] = {{0, std::nullopt, std::nullopt}, {2, 5, 4}, {2, 3, 4}, {2, 2, 2}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        GlobalScripts::CurrLevelIndex = c.mission;
        loadGameplay();
        store().deleteAll();
        if (c.tank1Before) store().setInt(StoreKeys::Tank1, *c.tank1Before);
        startPlay(manager(), engine());
        // Raised by hand to show that the success dialog lowers it again.
        GameDialogs_KT70::rateUsFlag = true;
        dialogs().Dia_Success();
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.mission + 1);
        EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), c.mission + 1);
        EXPECT_EQ(store().hasKey(StoreKeys::Tank1), c.tank1After.has_value());
        if (c.tank1After) {
            EXPECT_EQ(store().getInt(StoreKeys::Tank1), *c.tank1After);
        }
        EXPECT_TRUE(active("SuccessPanel"));
        EXPECT_FALSE(active("PauseBtn"));
        EXPECT_FALSE(active("GameControls"));
        EXPECT_FALSE(GameDialogs_KT70::rateUsFlag);
        EXPECT_EQ(engine().clock().timeScale(), 0.0f);
    }
}

TEST_F(GameplayFlow, SuccessRaisesUnlockedOnlyFromTheHighestUnlockedMission) {
    struct Case {
        int unlocked, mission, after;
    };
    // A damaged count below 0 reads as 0: winning mission 0 opens mission 1, not -4.
    const Case cases[] = {{2, 3, 3}, {3, 1, 3}, {0, 0, 1}, {3, 3, 4}, {4, 4, 5}, {-5, 0, 1}, {9, 4, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked) + " mission " + std::to_string(c.mission));
        GlobalScripts::CurrLevelIndex = c.mission;
        loadGameplay();
        store().setInt(StoreKeys::Unlocked, c.unlocked);
        startPlay(manager(), engine());
        manager().OnSuccess();
        EXPECT_EQ(store().getInt(StoreKeys::Unlocked), c.after);
        EXPECT_EQ(manager().State, GameStates::Paused);
        EXPECT_TRUE(active("SuccessPanel"));
    }
}

TEST_F(GameplayFlow, TheRatingPromptComesAfterMissionsTwoAndFiveUntilRatedOrRefusedTwice) {
    struct Case {
        int mission, rateSeen, rated;
        bool prompt;
    };
    // One refusal still allows another prompt, two or more end it, and a recorded rating ends it
    // at once. Missions 1 and 3 never prompt, even with both counters at 0.
    const Case cases[] = {{2, 0, 0, true},  {5, 0, 0, true},  {2, 1, 0, true},  {2, 2, 0, false},
                          {2, 0, 1, false}, {1, 0, 0, false}, {3, 0, 0, false}, {5, 3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + " RateSeen " + std::to_string(c.rateSeen) +
                     " Rated " + std::to_string(c.rated));
        GlobalScripts::CurrLevelIndex = 0;
        loadGameplay();
        store().setInt(StoreKeys::RateSeen, c.rateSeen);
        store().setInt(StoreKeys::Rated, c.rated);
        startPlay(manager(), engine());
        // The index is changed only after play has begun, so the scene is the same in all cases
        // and only the success path sees the mission under test.
        GlobalScripts::CurrLevelIndex = c.mission;
        markLog();
        manager().OnSuccessAfter();
        EXPECT_FALSE(active("PauseBtn"));
        // The log line belongs to mission 2 alone; mission 5 prompts without writing it.
        EXPECT_EQ(logCount("rateShow"), c.prompt && c.mission == 2 ? 1 : 0);
        // The rating panel and the success panel share the same five second wait: neither is up at
        // 4.9 seconds, and exactly one of them is at 5.1.
        seconds(4.9);
        EXPECT_FALSE(active("RateUsPanel"));
        EXPECT_FALSE(active("SuccessPanel"));
        seconds(0.2);
        EXPECT_EQ(active("RateUsPanel"), c.prompt);
        EXPECT_EQ(active("SuccessPanel"), !c.prompt);
    }
}

// A low rating counts the refusal and goes on as any success does; a high one records the rating and
// goes straight to the success dialog, which still raises the unlock.
TEST_F(GameplayFlow, TheRatingPanelsAnswerLeadsToTheSuccessDialog) {
    struct Case {
        bool high;
        int rateSeen, rated;
        GameStates state;  // the rated path leaves the state alone
    };
    // Both answers must leave the same progress behind, mission 3 unlocked and saved. They differ
    // in the counter they raise and in the state: the later path pauses the manager, the rated one
    // leaves it at Start.
    for (const Case& c : {Case{false, 1, 0, GameStates::Paused}, Case{true, 0, 1, GameStates::Start}}) {
        SCOPED_TRACE(c.high ? "high rating" : "low rating");
        store().deleteAll();
        GlobalScripts::CurrLevelIndex = 2;
        loadGameplay();
        // Equal to the mission being won, so the success raises it from 2 to 3 on either path.
        store().setInt(StoreKeys::Unlocked, 2);
        startPlay(manager(), engine());
        manager().OnSuccessAfter();
        seconds(5.1);
        ASSERT_TRUE(active("RateUsPanel"));
        if (c.high) {
            manager().OnRated();
        } else {
            manager().OnLater();
        }
        EXPECT_FALSE(active("RateUsPanel"));
        EXPECT_TRUE(active("SuccessPanel"));
        EXPECT_EQ(store().getInt(StoreKeys::RateSeen), c.rateSeen);
        EXPECT_EQ(store().getInt(StoreKeys::Rated), c.rated);
        EXPECT_EQ(store().getInt(StoreKeys::Unlocked), 3);
        EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 3);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);
        EXPECT_FALSE(GameDialogs_KT70::rateUsFlag);  // set for the dialog, which clears it
        EXPECT_EQ(manager().State, c.state);
    }
}

TEST_F(GameplayFlow, TheLastMissionsSuccessHidesContinueAndKeepsNamingThatMission) {
    GlobalScripts::CurrLevelIndex = 4;
    loadGameplay();
    startPlay(manager(), engine());
    // The argument marks the last mission: the index and the saved mission stay at 4 instead of
    // moving on to 5.
    manager().OnSuccessAfter(true);
    seconds(5.1);
    EXPECT_TRUE(active("SuccessPanel"));
    EXPECT_FALSE(find("ContinueBtn")->activeSelf());
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 4);
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 4);
}

TEST_F(GameplayFlow, RestartAfterSuccessReplaysTheCompletedMission) {
    GlobalScripts::CurrLevelIndex = 3;
    loadGameplay();
    startPlay(manager(), engine());
    manager().OnSuccessAfter();
    seconds(5.1);
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 4);
    // The success has already moved the saved mission on to 4, so replaying has to step back to 3
    // before the scene reloads.
    manager().OnTapRestartAfterSuccess();
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 3);
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
    engine().runFrames(2);  // the reload, then the new scene's start
    EXPECT_EQ(handler().currentLevel, 3);
    EXPECT_TRUE(active("Intro3"));
}

TEST_F(GameplayFlow, NextMissionWrapsAboveFourAndReloads) {
    struct Case {
        int from, plays;
    };
    // The index already names the next mission when OnTapNext runs. 5 is above the last mission,
    // 4, and wraps to 0; 2 is kept and played as it is.
    for (const Case& c : {Case{5, 0}, Case{2, 2}}) {
        // Picks the mission whose success leads to the wanted index: 4 for 5, and 1 for 2.
        GlobalScripts::CurrLevelIndex = c.from == 5 ? 4 : c.from - 1;
        loadGameplay();
        startPlay(manager(), engine());
        manager().OnSuccessAfter();
        seconds(5.1);
        ASSERT_EQ(GlobalScripts::CurrLevelIndex, c.from);
        markLog();
        manager().OnTapNext();
        EXPECT_EQ(logCount("next_0"), 1);
        EXPECT_EQ(logCount("next_1"), 1);
        EXPECT_EQ(logCount("next_2"), 1);
        // The scene has no camera controller of that kind, so going on must report it once as a
        // warning and still continue.
        EXPECT_EQ(
            logCount("GameManager_KT70: no camcontroller on an object tagged camcontrol", LogLevel::Warning),
            1);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.plays);
        EXPECT_FALSE(active("SuccessPanel"));
        engine().frame(1.0 / 60);
        EXPECT_EQ(handler().currentLevel, c.plays);
        EXPECT_EQ(countLevel(LogLevel::Error), 0);
    }
}

TEST_F(GameplayFlow, RestartAndMainMenuUnfreezeTime) {
    loadGameplay();
    startPlay(manager(), engine());
    store().setInt(StoreKeys::InventoryStoredToLoad, 1);
    engine().clock().setTimeScale(0);
    // Expected to turn false in the next frame, as proof that the restart replaced the scene
    // rather than only letting time run.
    const Ref<Object> before(find("UICanvas"));
    manager().OnTapRestart();
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
    EXPECT_EQ(store().getInt(StoreKeys::InventoryStoredToLoad), 0);
    engine().frame(1.0 / 60);
    EXPECT_FALSE(before);

    // The check runs again in the reloaded scene, where time is stopped once more before leaving
    // for the main menu.
    engine().clock().setTimeScale(0);
    manager().OnTapMain();
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
}

TEST_F(GameplayFlow, QuittingStoresTheInventoryFlag) {
    loadGameplay();
    engine().frame(1.0 / 60);
    EXPECT_EQ(sendApplicationQuit(engine()), 1);
    // Quitting sets the flag to 1, whereas a restart or running out of time clears it to 0.
    EXPECT_EQ(store().getInt(StoreKeys::InventoryStoredToLoad), 1);
}

TEST_F(GameplayFlow, CloseAddsAndTutorial) {
    loadGameplay();
    engine().frame(1.0 / 60);
    // The pause button, the controls and the clock are all switched off first, so closing the
    // advert panel has to bring each of them back.
    find("PauseBtn")->setActive(false);
    find("GameControls")->setActive(false);
    engine().clock().setTimeScale(0);
    manager().closeCAdds();
    EXPECT_FALSE(active("CAdd"));
    EXPECT_TRUE(active("GameControls"));
    EXPECT_TRUE(active("PauseBtn"));
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
    manager().TutorialPlay();
    EXPECT_TRUE(active("Tutorial"));
}

TEST_F(GameplayFlow, MissingSceneObjectsAreSkippedWithOneWarningEach) {
    GameplaySetup setup;
    // Without the controller StartGame can only warn, yet play must still begin.
    setup.missionControllerOnMissionhandler = false;
    loadGameplay(setup);
    engine().frame(1.0 / 60);
    markLog();
    manager().StartGame();
    EXPECT_EQ(logCount("GameManager_KT70: no MissionController on Missionhandler", LogLevel::Warning), 1);
    EXPECT_EQ(manager().State, GameStates::Start);

    GameplaySetup noControllers;
    noControllers.playerControllers = false;
    loadGameplay(noControllers);
    startPlay(manager(), engine());
    // Progress 1 would normally lead to a respawn in place, so the restart that follows is due to
    // the missing player alone.
    handler().Progress = 1;
    manager().OnFail();
    markLog();
    manager().RestartOnFail();
    // With nobody to stand up again, the mission starts over rather than going on without a player.
    EXPECT_EQ(
        logCount("GameManager_KT70: no player to respawn in place; the mission restarts", LogLevel::Warning),
        1);
    // The warning above must be the only one, so the other steps of the restart stay quiet.
    EXPECT_EQ(countLevel(LogLevel::Warning), 1);
    engine().frame(1.0 / 60);
    EXPECT_EQ(handler().Started, false) << "reloaded";
    EXPECT_EQ(manager().State, GameStates::Paused);
    EXPECT_FALSE(active("FailedPanel"));
}

}  // namespace
}  // namespace cbtest

namespace cbtest {
namespace {

using GameplayPresentation = GameTest;

// Expects an AudioSource on the given camera; scenes built without camera music must not use it.
bool musicPlaying(Object* camera) {
    return camera->getComponent<AudioSource>()->isPlaying();
}

TEST_F(GameplayPresentation, DialogsPlayTheirSoundsAndStopTheMusicOnFailure) {
    loadGameplay();
    startPlay(manager(), engine());
    Object* camera = find("MainCamera");
    ASSERT_TRUE(musicPlaying(camera));

    markSounds();
    dialogs().Dia_Failed();
    EXPECT_FALSE(musicPlaying(camera));
    // The music is restarted by hand so that the second call has something to stop. The guard
    // holds back the sound and the panel, but not the stopping.
    camera->getComponent<AudioSource>()->play();
    dialogs().Dia_Failed();
    EXPECT_FALSE(musicPlaying(camera));  // stopped again, but no second sound or panel
    EXPECT_EQ(sounds(), (std::vector<std::string>{"fail", "music"}));  // the music is ours

    markSounds();
    // Running out of time shows its panel without any sound of its own.
    dialogs().Dia_TimesUp();
    EXPECT_TRUE(sounds().empty());

    markSounds();
    // Accounts for the first two entries of the list below, the button sound and the restarted
    // music. The next five calls give one button sound each, and the success dialog gives
    // "complete".
    dialogs().Btn_Resume();
    EXPECT_TRUE(musicPlaying(camera));
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);
    dialogs().Dia_Paused();
    dialogs().Dia_Resume();
    dialogs().Btn_Main();
    dialogs().Btn_Restart();
    dialogs().Btn_Next();
    dialogs().Dia_Success();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"button", "music", "button", "button", "button", "button",
                                                  "button", "complete"}));
}

TEST_F(GameplayPresentation, ResumeWithoutCameraMusicRestartsNothing) {
    GameplaySetup setup;
    setup.cameraMusic = false;
    loadGameplay(setup);
    startPlay(manager(), engine());
    markLog();
    dialogs().Btn_Resume();
    // A camera without music is a normal setup, so resuming must neither warn nor fail, and the
    // pause button still returns.
    EXPECT_EQ(countLevel(LogLevel::Error) + countLevel(LogLevel::Warning), 0);
    EXPECT_TRUE(active("PauseBtn"));
}

TEST_F(GameplayPresentation, TouchControlsGoOffWithEveryInterruptionAndBackWithPlay) {
    loadGameplay();
    startPlay(manager(), engine());
    auto* touch = find("MobileControls")->getComponent<Canvas>();
    ASSERT_TRUE(touch->enabled());
    manager().OnTapPause();
    EXPECT_FALSE(touch->enabled());
    manager().OnTapResume();
    EXPECT_TRUE(touch->enabled());
    manager().OnSuccessAfter();
    EXPECT_FALSE(touch->enabled());  // while a success is pending
    EXPECT_FALSE(active("PauseBtn"));
    // Switched back on by hand, because the pending success has already turned it off; OnFail must
    // do so by itself.
    touch->setEnabled(true);
    manager().OnFail();
    EXPECT_FALSE(touch->enabled());
    manager().closeCAdds();
    EXPECT_TRUE(touch->enabled());
}

TEST_F(GameplayPresentation, SuccessTextAndMissionStatement) {
    GlobalScripts::CurrLevelIndex = 2;
    loadGameplay();
    startPlay(manager(), engine());
    EXPECT_EQ(find("MissionStatement")->getComponent<Text>()->text, "Statement 2");
    manager().OnSuccess();
    const std::string praise = find("SuccessText")->getComponent<Text>()->text;
    // Either phrase may come up, so the check accepts both rather than a fixed one.
    EXPECT_TRUE(praise == "Good Work !" || praise == "Nice Work!") << praise;

    // A mission beyond the statements keeps the scene's text.
    GameplaySetup setup;
    // Three missions have the indexes 0 to 2, so index 3 has no statement and the authored text
    // must survive.
    setup.missions = 3;
    setup.order = {0, 1, 2};
    GlobalScripts::CurrLevelIndex = 3;
    loadGameplay(setup);
    engine().frame(1.0 / 60);
    EXPECT_EQ(find("MissionStatement")->getComponent<Text>()->text, "as authored");
}

TEST_F(GameplayPresentation, SoundButtonsPauseAndResumeAllAudio) {
    loadGameplay();
    engine().frame(1.0 / 60);
    // Pressing the button that is shown while sound is on silences everything and swaps it for the
    // other one; musicBtnOff reverses both.
    controller().musicBtnOn();
    EXPECT_TRUE(AudioListener::pause(engine()));
    EXPECT_FALSE(active("SoundOn"));
    EXPECT_TRUE(active("SoundOff"));
    controller().musicBtnOff();
    EXPECT_FALSE(AudioListener::pause(engine()));
    EXPECT_TRUE(active("SoundOn"));
    EXPECT_FALSE(active("SoundOff"));
}

TEST_F(GameplayPresentation, HealthBarShowsTheHealthFraction) {
    loadGameplay();
    auto* health = find("Player0")->getComponent<CharacterHealth>();
    // Set before the frame, as the bar takes its fill from the health while the frame runs: 1000 /
    // 4000 = 0.25.
    health->health = 1000;
    health->maxHealth = 4000;
    engine().frame(1.0 / 60);
    EXPECT_FLOAT_EQ(find("HealthBar0")->getComponent<Image>()->fillAmount, 0.25f);
}

}  // namespace
}  // namespace cbtest
