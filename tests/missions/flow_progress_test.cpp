/*
 * Tests how reports move a mission along: deaths, Progressed calls, scripted steps tied to a
 * mission's progress, and the completion of the last objective. A report raises Progress at once,
 * but the next objective comes into force only when the fade runs the change, so tests call
 * finishFade between reports. Messages and some advances are scheduled on engine time, and the
 * tests look shortly before and after the moment they are due. Several tests set currentLevel,
 * Progress or Enemies directly to reach a state without playing up to it.
 */
#include "FlowFixture.h"

using namespace cb;

namespace cbtest {
namespace {

using FlowProgress = FlowTest;
using T = ObjectiveTypes;

// Mission 0 of `missions`: a Kill objective of three soldiers between two Secure ones.
void killBetweenSecures(Engine& e, ObjectiveHandler& h) {
    Level m = plainMission("M0", 0);
    m.All.push_back(objective(T::Secure));
    m.All.push_back(objective(T::Kill, {spawned(e, "A"), spawned(e, "B"), spawned(e, "C")}));
    m.All.push_back(objective(T::Secure));
    h.AllObjectives.push_back(m);
}

// A death lowers Enemies only while a Kill objective is in force, and the death that brings it to
// 0 completes the objective.
TEST_F(FlowProgress, DeathsCountOnlyWhileAKillObjectiveIsInForce) {
    loadFlow(0, 5, killBetweenSecures);
    startObjectives();
    // The value 7 is neither 0 nor the 3 of the coming Kill objective, so both an unwanted
    // decrease and the later reset to 3 show up.
    handler().Enemies = 7;
    handler().EnemyKilled();
    EXPECT_EQ(handler().Progress, 0) << "a death during a Secure objective changes nothing";
    EXPECT_EQ(handler().Enemies, 7);

    handler().Progressed();
    finishFade();
    ASSERT_EQ(handler().Progress, 1);
    EXPECT_EQ(handler().Enemies, 3);
    handler().EnemyKilled();
    handler().EnemyKilled();
    EXPECT_EQ(handler().Progress, 1) << "the first two deaths only lower the count";
    EXPECT_EQ(handler().Enemies, 1);
    EXPECT_FALSE(handler().fading);
    handler().EnemyKilled();
    EXPECT_EQ(handler().Progress, 2) << "the third death, of any AI character, completes it";
    // Progress is already 2 here, while the fade has only begun. The objects of the next objective
    // are not set up yet.
    EXPECT_TRUE(handler().fading && handler().fadeIn);
    EXPECT_TRUE(active("/UICanvas/FadeImage"));
}

// A Kill objective completed, the next Kill objective of two set up behind the fade: deaths before the
// change belong to no objective, deaths after it count for the new one.
TEST_F(FlowProgress, DeathsDuringTheFadeCountOnlyOnceTheNextObjectiveIsSetUp) {
    struct Case {
        const char* when;
        int frames;  // of a quarter second, from the completion to the deaths
        int deaths;
        bool counted;
    };
    // At a quarter second per frame the fifth frame runs the change, so 0 and 1 frames fall before
    // it and 5 frames just after it.
    const Case cases[] = {{"right after the completion", 0, 2, false},
                          {"while fading in", 1, 1, false},
                          {"while fading out", 5, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        loadFlow(0, 5, [](Engine& e, ObjectiveHandler& h) {
            Level m = plainMission("M0", 0);
            m.All.push_back(objective(T::Kill, {spawned(e, "A")}));
            m.All.push_back(objective(T::Kill, {spawned(e, "B"), spawned(e, "C")}));
            m.All.push_back(objective(T::Secure));
            h.AllObjectives.push_back(m);
        });
        startObjectives();
        handler().EnemyKilled();
        ASSERT_EQ(handler().Progress, 1);
        for (int i = 0; i < c.frames; ++i) engine().frame(0.25);
        ASSERT_EQ(handler().fadeOut, c.counted) << "the change has run only in the fade-out case";
        for (int i = 0; i < c.deaths; ++i) handler().EnemyKilled();
        EXPECT_EQ(handler().Progress, 1);
        // Before the change the count stays at the 0 left by the completed objective and does not
        // go below it. After the change it was set to 2, and one death makes it 1.
        EXPECT_EQ(handler().Enemies, c.counted ? 1 : 0);

        finishFade();
        // The new objective needs two deaths. If one already counted, the loop below runs zero
        // times and the final call completes it; otherwise the loop supplies the first.
        const int left = c.counted ? 1 : 2;
        EXPECT_EQ(handler().Enemies, left);
        for (int i = 1; i < left; ++i) handler().EnemyKilled();
        EXPECT_EQ(handler().Progress, 1);
        handler().EnemyKilled();
        EXPECT_EQ(handler().Progress, 2);
    }
}

TEST_F(FlowProgress, MissionTwoAdvancesByItselfThreeSecondsAfterItsMessage) {
    loadFlow(2, 5, [](Engine&, ObjectiveHandler& h) {
        h.AllObjectives.push_back(plainMission("M0"));
        h.AllObjectives.push_back(plainMission("M1"));
        h.AllObjectives.push_back(plainMission("M2", 5));
    });
    startObjectives();
    // Two ordinary completions bring Progress to 2, so the next report is the third, the one that
    // has a message and a scheduled advance.
    for (int i = 0; i < 2; ++i) {
        handler().Progressed();
        finishFade(1.0 / 60);
    }
    ASSERT_EQ(handler().Progress, 2);
    handler().Progressed();
    EXPECT_EQ(panelText(), "Congratulations All prisoners are free Now");
    EXPECT_FALSE(panelOpen());
    // The waits end at 2.9 s and 3.05 s, on either side of the 3 s at which both the panel and the
    // advance are due.
    seconds(2.9);
    EXPECT_EQ(handler().Progress, 3);
    EXPECT_FALSE(panelOpen());
    seconds(0.15);
    EXPECT_EQ(handler().Progress, 4) << "the scheduled advance completes objective 3 without the player";
    EXPECT_TRUE(panelOpen()) << "the panel opens at that same moment";
}

// Goes through the scripted step of each mission and progress value, checking the lines it logs
// and the text it puts on the label.
TEST_F(FlowProgress, EachMissionsScriptRowRunsAtItsProgress) {
    struct Case {
        int level;
        int completions;
        std::vector<std::string> logs;  // expected among the lines of the last completion
        std::string shown;              // expected label text ("" : untouched)
    };
    const Case cases[] = {
        {0, 1, {"Current 1", "Current Progress 1"}, ""},
        {0, 2, {"Current 2"}, ""},
        {1, 1, {"Current Progress 1"}, ""},
        {1, 3, {}, " Now Shoot Barral to Destroy Tank "},
        {1, 4, {}, " Go to the Final Check Point. "},
        {2, 3, {}, "Congratulations All prisoners are free Now"},
        {3, 3, {}, ""},
        {10, 1, {"Current 1", "Current Progress 1"}, "Nice Work Now Get to the Next Station "},
        {10, 2, {"Current 2"}, " \nYou Completed the mission"},
        {10, 3, {"Current 3"}, " \nCongurlate You Saved Station"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.level) + ", completion " + std::to_string(c.completions));
        loadFlow(0, 11, [](Engine&, ObjectiveHandler& h) {
            // Six objectives in each mission keep the largest number of completions used here,
            // four, away from the last objective, which would bring in the success handling.
            for (int m = 0; m < 11; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m), 6));
        });
        startObjectives();
        // The scene always starts as mission 0, and the mission under test is selected afterwards
        // by setting the field.
        handler().currentLevel = c.level;
        // This marker tells a step that leaves the label alone from one that writes to it.
        handler().lastcheckpointtext->text = "untouched";
        // The earlier completions run with their fades, and the last one is reported only after
        // markLog, so that only its lines are examined.
        for (int i = 1; i < c.completions; ++i) {
            handler().Progressed();
            finishFade(1.0 / 60);
        }
        markLog();
        handler().Progressed();
        for (const std::string& line : c.logs) EXPECT_EQ(logCount(line), 1) << line;
        if (c.logs.empty()) {
            for (const std::string& line : logTexts())
                EXPECT_EQ(line.rfind("Current", 0), std::string::npos) << line;
        }
        EXPECT_EQ(panelText(), c.shown.empty() ? "untouched" : c.shown);
    }
}

// Missions 11 to 14 hide entries of their objective 0 and, for 11 and 12, advance on their own.
TEST_F(FlowProgress, ScriptedHidingOfMissionsElevenToFourteen) {
    struct Case {
        int level;
        std::vector<int> hidden;
        bool advances;
    };
    // The hidden numbers are indexes into objective 0's list. Missions 11, 12 and 14 hide entry 1,
    // and mission 13 hides entries 2 and 3.
    const Case cases[] = {{11, {1}, true}, {12, {1}, true}, {13, {2, 3}, false}, {14, {1}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.level));
        loadFlow(0, 15, [](Engine& e, ObjectiveHandler& h) {
            for (int m = 0; m < 15; ++m) {
                Level level = plainMission("M" + std::to_string(m), 5);
                for (int i = 0; i < 4; ++i) {
                    AssociatedObject a =
                        placed(e, "Shown" + std::to_string(m) + "_" + std::to_string(i), false);
                    // Each object is switched on and marked to stay when its objective is left. An
                    // inactive one can then only have been hidden by the scripted step.
                    a.AObject->setActive(true);
                    level.All[0].AsociatedObjects.push_back(a);
                }
                h.AllObjectives.push_back(level);
            }
        });
        startObjectives();
        handler().currentLevel = c.level;
        handler().Progressed();
        finishFade(1.0 / 60);
        handler().Progressed();
        for (int i = 0; i < 4; ++i) {
            const bool hide = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            EXPECT_EQ(active("Shown" + std::to_string(c.level) + "_" + std::to_string(i)), !hide)
                << "entry " << i;
        }
        // Past the 3 s after which missions 11 and 12 advance by themselves, taking Progress from
        // 2 to 3. The other two missions stay at 2.
        seconds(3.1);
        EXPECT_EQ(handler().Progress, c.advances ? 3 : 2);
    }
}

// When an entry that a step needs is absent, the whole step is dropped, including its scheduled
// advance.
TEST_F(FlowProgress, AScriptRowForObjectsTheSceneLacksDoesNothing) {
    // Mission 11's objective 0 has one associated object, so its entry 1 is missing.
    loadFlow(0, 12, [](Engine& e, ObjectiveHandler& h) {
        for (int m = 0; m < 12; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m), 5));
        h.AllObjectives[11].All[0].AsociatedObjects.push_back(placed(e, "Only", false));
    });
    startObjectives();
    handler().currentLevel = 11;
    handler().Progressed();
    finishFade(1.0 / 60);
    // Taken just before the report, so an unchanged number afterwards means that the step
    // scheduled nothing.
    const std::size_t pending = engine().pendingInvokes();
    handler().Progressed();
    EXPECT_EQ(engine().pendingInvokes(), pending) << "no scheduled advance from a row that does not fit";
    seconds(3.5);
    EXPECT_EQ(handler().Progress, 2);
    EXPECT_EQ(countLevel(LogLevel::Error), 0);

    // A mission the scene does not have at all.
    handler().currentLevel = 13;
    // Progress 2 is the value at which mission 13 has its step, but the scene's missions end at
    // 11. The step is called directly, as there is no such mission to play.
    handler().Progress = 2;
    handler().level_caseScenerio();
    EXPECT_EQ(engine().pendingInvokes(), pending);
}

// The last objective of a mission with a next one (0) and of the last mission (4), completed by
// Progressed (a Rescue whose soldier and placed hostage go with it) or by the death that ends a Kill.
TEST_F(FlowProgress, CompletingTheLastObjectiveReportsSuccessOnceAndTidiesUpOnlyByProgress) {
    struct Case {
        int level;
        bool byKill;
        const char* line;  // what the kill path writes
    };
    const Case cases[] = {{0, false, nullptr},
                          {0, true, "suuuuuuusssssss"},
                          {4, false, nullptr},
                          {4, true, "suuuuuuusssssss22222222"}};
    // Each case completes a Secure objective first, so that the player is carrying with the weapon
    // put away when the last objective ends.
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.level) + (c.byKill ? " by kill" : " by progress"));
        const bool lastMission = c.level == 4;
        loadFlow(c.level, 5, [c](Engine& e, ObjectiveHandler& h) {
            for (int m = 0; m < 5; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m), 0));
            std::vector<Objective>& all = h.AllObjectives[static_cast<std::size_t>(c.level)].All;
            all.push_back(objective(T::Secure));
            // One guard makes a single death enough for the Kill. The Rescue has one object of
            // each kind: a spawned copy, a placed one to be hidden, and a placed one that stays.
            all.push_back(c.byKill ? objective(T::Kill, {spawned(e, "Guard")})
                                   : objective(T::Rescue, {spawned(e, "Guard"), placed(e, "Hostage"),
                                                           placed(e, "Stays", false)}));
        });
        startObjectives();
        motor().currentWeapon = 2;
        handler().Progressed();
        finishFade();
        ASSERT_TRUE(carrying());
        ASSERT_EQ(motor().currentWeapon, 0);
        ASSERT_NE(objectiveOf(c.level, 1).AsociatedObjects[0].Instanced.get(), nullptr);
        if (!c.byKill) {
            ASSERT_TRUE(active("Hostage"));
        }

        markLog();
        if (c.byKill) {
            handler().EnemyKilled();
        } else {
            handler().Progressed();
        }
        EXPECT_EQ(handler().Progress, 2);
        EXPECT_FALSE(handler().fading) << "no fade after the last objective";
        EXPECT_EQ(find("/UICanvas/SuccessPanel/ContinueBtn")->activeSelf(), !lastMission)
            << "OnSuccessAfter(true) hides continue";
        // For the last mission the index has been set back from 4 to 3 by now. The dialog's single
        // step later brings it to 4 again, while mission 0 goes from 0 to 1.
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, lastMission ? 3 : c.level);
        // Both lines are counted in every case. The longer begins with the shorter, so the
        // expected counts hold only if logCount matches whole lines.
        for (const char* line : {"suuuuuuusssssss", "suuuuuuusssssss22222222"})
            EXPECT_EQ(logCount(line), c.line && std::string(c.line) == line ? 1 : 0) << line;
        engine().frame(1.0 / 60);
        // The two ways to finish differ here. A death only reports success, whereas Progressed
        // also destroys the copy, hides the hostage, ends carrying and gives weapon 2 back.
        if (c.byKill) {
            EXPECT_TRUE(objectiveOf(c.level, 1).AsociatedObjects[0].Instanced) << "the copy stays";
            EXPECT_TRUE(carrying());
        } else {
            EXPECT_FALSE(objectiveOf(c.level, 1).AsociatedObjects[0].Instanced) << "the copy is destroyed";
            EXPECT_FALSE(active("Hostage"));
            EXPECT_TRUE(active("Stays"));
            EXPECT_FALSE(carrying());
            EXPECT_EQ(motor().currentWeapon, 2);
        }

        // Late reports find no objective in force: nothing changes and nothing more is scheduled.
        const std::size_t pending = engine().pendingInvokes();
        handler().Progressed();
        handler().EnemyKilled();
        handler().Pauseenemies();
        EXPECT_EQ(handler().Progress, 2);
        EXPECT_EQ(engine().pendingInvokes(), pending);
        // Long enough for the success dialog to open. A second success would have moved the index
        // on twice.
        seconds(5.1);
        EXPECT_TRUE(active("/UICanvas/SuccessPanel"));
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, lastMission ? 4 : c.level + 1)
            << "one success: the dialog advanced the mission once";
    }
}

// A message sets the text at once, opens the panel after 3 s and closes it after 8 s. The steps
// are not tied to their message, so those of A act on the panel while it shows B.
TEST_F(FlowProgress, MessagesShareOnePanelAndAnEarlierHideStepClosesALaterMessage) {
    loadFlow(0, 5, nullptr);
    // Advances to an absolute time, so small overruns of earlier waits do not add up over the
    // test.
    auto at = [&](double t) { seconds(t - engine().time().time); };
    const double t0 = engine().time().time;
    handler().checklastobjective("A");
    at(t0 + 2.9);
    EXPECT_FALSE(panelOpen());
    at(t0 + 3.05);
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(panelText(), "A");
    at(t0 + 4);
    // Sent at 4 s, B is due to open at 7 s and to close at 12 s. It is visible at once because A
    // has the panel open.
    handler().checklastobjective("B");
    EXPECT_EQ(panelText(), "B");
    EXPECT_TRUE(panelOpen());
    at(t0 + 7.05);
    EXPECT_TRUE(panelOpen());
    at(t0 + 7.95);
    EXPECT_TRUE(panelOpen());
    at(t0 + 8.05);
    EXPECT_FALSE(panelOpen()) << "A's hide step closes the panel while B is shown";
    // A's hide step came at 8 s and nothing opens the panel again. B's own hide step at 12 s finds
    // it closed already and must do no harm.
    at(t0 + 12.05);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(countLevel(LogLevel::Error), 0);
}

// The looks fall at 0.15, 2.95 and 3.05 s, on the inner side of the opening at 0.1 s and on both
// sides of the closing at 3 s.
TEST_F(FlowProgress, SetTextOnTextShowsItsTextFromATenthOfASecondToThreeSeconds) {
    loadFlow(0, 5, nullptr);
    handler().settextontext("Hello");
    EXPECT_EQ(panelText(), "Hello");
    EXPECT_FALSE(panelOpen());
    seconds(0.15);
    EXPECT_TRUE(panelOpen());
    seconds(2.8);
    EXPECT_TRUE(panelOpen());
    seconds(0.1);
    EXPECT_FALSE(panelOpen());
}

// Pausing switches off the placed objects of the Kill objective in force that are also to be
// disabled when it is left. Other placed objects and spawned copies keep their state.
TEST_F(FlowProgress, PauseAndResumeEnemiesSwitchOnlyTheKillObjectivesPlacedEnemies) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler& h) {
        Level m = plainMission("M0", 0);
        m.All.push_back(objective(T::Secure, {placed(e, "SecureThing")}));
        m.All.push_back(
            objective(T::Kill, {placed(e, "Placed"), placed(e, "Kept", false), spawned(e, "Copy")}));
        m.All.push_back(objective(T::Secure));
        h.AllObjectives.push_back(m);
    });
    startObjectives();
    // Switched on by hand, so that a pause acting on a Secure objective would be noticed.
    find("SecureThing")->setActive(true);
    handler().Pauseenemies();
    EXPECT_TRUE(active("SecureThing")) << "nothing while a Secure objective is in force";

    handler().Progressed();
    finishFade();
    ASSERT_TRUE(active("Placed"));
    // Kept has to be active before the pause, or finding it unchanged afterwards would prove
    // nothing.
    find("Kept")->setActive(true);
    Object* copy = objectiveOf(0, 1).AsociatedObjects[2].Instanced.get();
    ASSERT_NE(copy, nullptr);
    handler().Pauseenemies();
    EXPECT_FALSE(active("Placed"));
    EXPECT_TRUE(active("Kept"));
    EXPECT_TRUE(copy->activeInHierarchy()) << "spawned copies are not touched";
    handler().Resumeenemies();
    EXPECT_TRUE(active("Placed"));
}

}  // namespace
}  // namespace cbtest
