// The main menu's controller: the saved mission, the loading bar, new game, reset and continue, the
// panels, the sound button and the store page.
#include "FrontendFixture.h"
#include "core/StoreKeys.h"

using namespace cb;

namespace cbtest {
namespace {

using MainScene = FrontendTest;

TEST_F(MainScene, CreatedItCopiesTheSavedMissionAndLiftsTheMute) {
    store().setInt(StoreKeys::CurrentMission, 3);
    AudioListener::setPause(engine(), true);
    // No frame is run between load and the checks, so the mission has to be read and the mute
    // lifted while the scene is created, not in its first update.
    load(0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);
    EXPECT_FALSE(AudioListener::pause(engine()));
    EXPECT_EQ(MainScene_PP::instance.get(), &menu());

    store().deleteAll();  // a first run: continue resumes mission 0
    load(0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);

    // A damaged or edited store: mission 0, said once.
    for (const std::int32_t stored : {5, -1, 2147483647}) {
        // 5 is one past the last mission, -1 one below the first, and 2147483647 the largest
        // std::int32_t. The log is marked anew for each value, so a warning given twice for one
        // load would fail the count of 1.
        store().setInt(StoreKeys::CurrentMission, stored);
        markLog();
        load(0);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0) << stored;
        EXPECT_EQ(
            logCount("stored \"CurrentMission\" " + std::to_string(stored) + " is outside 0 to 4; using 0"),
            1);
    }
}

TEST_F(MainScene, TheLoadingBarFillsInTenSecondsOfGameTimeAndThenLoadsTheGameplayScene) {
    load(0);
    // Setting loadcheck is enough to make the bar run. At 60 frames a second each frame adds
    // 1/600, so 5 seconds are 300 steps: a value of 0.5, shown as 50%.
    menu().loadcheck = true;
    seconds(5);
    EXPECT_EQ(menu().loadingtext->text, "50%");
    EXPECT_NEAR(menu().loadingslider->value, 0.5f, 1e-3f);
    // This makes 9.9 seconds in all, a bar at about 0.99, which must not load anything yet.
    seconds(4.9);
    EXPECT_EQ(scene(), "init");
    seconds(0.1);
    frame();  // the last of 600 sums of 1/600 may land a hair below 1
    EXPECT_EQ(scene(), "Gameplay");
}

TEST_F(MainScene, TheBarStandsStillWhileTheGameIsFrozen) {
    load(0);
    menu().loadcheck = true;
    // With a time scale of 0 each frame adds nothing to the bar, so even 20 seconds, twice what a
    // full bar needs, leave it at 0.
    engine().time().timeScale = 0;
    seconds(20);
    EXPECT_EQ(menu().loadingslider->value, 0.0f);
    EXPECT_EQ(scene(), "init");
}

TEST_F(MainScene, AFullBarLoadsInThatFrameWhoeverFilledIt) {
    load(0);
    menu().loadingslider->value = 1;  // no loadcheck: an animation or a binding filled it
    frame();
    EXPECT_EQ(scene(), "Gameplay");
}

TEST_F(MainScene, ThePercentageRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.125, 0.375 and 0.625 are exact in binary, so times 100 they are true halves: 12.5 goes
    // down to 12, 37.5 up to 38 and 62.5 down to 62. Rounding halves upwards would give 13 and 63.
    // 0.994 checks an ordinary value near the top.
    const Case cases[] = {{0.125f, "12%"}, {0.375f, "38%"}, {0.625f, "62%"}, {0.5f, "50%"}, {0.994f, "99%"}};
    load(0);
    engine().time().timeScale = 0;  // the bar shows its value without moving on
    menu().loadcheck = true;
    for (const Case& c : cases) {
        // The text follows the slider only when a frame runs. Keep the values below 1, because a
        // full bar would load the gameplay scene and take the menu away.
        menu().loadingslider->value = c.value;
        frame();
        EXPECT_EQ(menu().loadingtext->text, c.text) << c.value;
    }
}

TEST_F(MainScene, NewGameStartsMissionZeroAndLoadsAtOnce) {
    // Starting from mission 3 makes the change to 0 visible in both the store and the running
    // index.
    store().setInt(StoreKeys::CurrentMission, 3);
    load(0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);
    markSounds();
    menu().OnClickNewGame();
    // The store, the index, the loading panel and the click are checked before a frame runs: they
    // change inside the call, while the scene change waits for the next frame.
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_TRUE(active("UICanvas/Loading"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
    frame();
    EXPECT_EQ(scene(), "Gameplay");
}

TEST_F(MainScene, ResetStaysInTheMenuAndALaterContinuePlaysMissionZero) {
    store().setInt(StoreKeys::CurrentMission, 2);
    load(0);
    menu().OnReset();
    // Reset has to write both places. The store serves the next load of the menu, and the index
    // serves a continue in this one, which does not read the store again here.
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    frame();
    EXPECT_EQ(scene(), "init");

    menu().OnClickContinue();
    EXPECT_TRUE(active("UICanvas/Loading"));
    frame();
    EXPECT_EQ(scene(), "init");  // continue itself loads nothing: the bar does
    menu().StartLoadingBar();
    // The bar needs 600 frames; 10.1 seconds give six more, enough for a sum that lands just below
    // 1 and for the scene change itself.
    seconds(10.1);
    EXPECT_EQ(scene(), "Gameplay");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
}

TEST_F(MainScene, ContinueResumesTheSavedMission) {
    store().setInt(StoreKeys::CurrentMission, 2);
    load(0);
    menu().OnClickContinue();
    menu().StartLoadingBar();
    seconds(10.1);
    EXPECT_EQ(scene(), "Gameplay");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
}

TEST_F(MainScene, PanelsOpenAndCloseWithAClick) {
    struct Case {
        void (MainScene_PP::*op)();
        const char* name;
        std::vector<std::string> shown, hidden;
    };
    // The order matters, since all cases run on one loaded menu and each starts from what the last
    // one left. OnOkay closes the panel ChangePlayer opened, OnClickNo the one from OnExit, and
    // OnClickCross brings back the buttons OnClickPrivacy hid. Moved ahead of its partner, a
    // closing case could pass without doing anything.
    const Case cases[] = {
        {&MainScene_PP::ChangePlayer, "ChangePlayer", {"UICanvas/PlayPanel"}, {"UICanvas/MainMenuPanel"}},
        {&MainScene_PP::OnOkay, "OnOkay", {"UICanvas/MainMenuPanel"}, {"UICanvas/PlayPanel"}},
        {&MainScene_PP::OnPlayButtonClicked,
         "OnPlayButtonClicked",
         {"UICanvas/LevelSelection"},
         {"UICanvas/MainMenuPanel"}},
        {&MainScene_PP::OnBackToMain,
         "OnBackToMain",
         {"UICanvas/MainMenuPanel"},
         {"UICanvas/LevelSelection"}},
        {&MainScene_PP::OnRateButtonClicked, "OnRateButtonClicked", {"UICanvas/RateUsPanal"}, {}},
        {&MainScene_PP::OnExit, "OnExit", {"UICanvas/ExitPanel"}, {}},
        {&MainScene_PP::OnClickNo, "OnClickNo", {}, {"UICanvas/ExitPanel"}},
        {&MainScene_PP::OnClickPrivacy,
         "OnClickPrivacy",
         {"UICanvas/PrivacySubPanel"},
         {"UICanvas/MainMenuPanel/Playbtn", "UICanvas/MainMenuPanel/RateBtn",
          "UICanvas/MainMenuPanel/Morebtn", "UICanvas/MainMenuPanel/ExitBtn",
          "UICanvas/MainMenuPanel/PrivacyBtn"}},
        {&MainScene_PP::OnClickCross,
         "OnClickCross",
         {"UICanvas/MainMenuPanel/Playbtn", "UICanvas/MainMenuPanel/RateBtn",
          "UICanvas/MainMenuPanel/Morebtn", "UICanvas/MainMenuPanel/ExitBtn",
          "UICanvas/MainMenuPanel/PrivacyBtn"},
         {"UICanvas/PrivacySubPanel"}},
    };
    load(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        markSounds();
        (menu().*c.op)();
        for (const std::string& s : c.shown) EXPECT_TRUE(active(s)) << s;
        for (const std::string& h : c.hidden) EXPECT_FALSE(active(h)) << h;
        EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
    }
    // A scene change takes effect in a frame, so one is run to show that none of these clicks
    // asked for one.
    frame();
    EXPECT_EQ(scene(), "init");
}

TEST_F(MainScene, TheSoundButtonMutesEverythingAndSwapsItsFaces) {
    load(0);
    // Mind the names: musicBtnOn silences the game, hides SoundOn and shows SoundOff, and
    // musicBtnOff undoes all three.
    menu().musicBtnOn();
    EXPECT_TRUE(AudioListener::pause(engine()));
    EXPECT_FALSE(active("UICanvas/SoundOn"));
    EXPECT_TRUE(active("UICanvas/SoundOff"));
    menu().musicBtnOff();
    EXPECT_FALSE(AudioListener::pause(engine()));
    EXPECT_TRUE(active("UICanvas/SoundOn"));
    EXPECT_FALSE(active("UICanvas/SoundOff"));
}

TEST_F(MainScene, TheStorePageOpensOnlyThroughTheSafeOpener) {
    load(0);
    menu().OnMoreButtonClicked();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "https://cellblock.example/more"}));

    // An address from a damaged or edited scene never reaches a program.
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b", "--help", ""}) {
        // The addresses break different rules: two use a scheme other than https, one has a space
        // in it, and --help would be taken by a program as an option and not as an address.
        menu().storePageURL = bad;
        markLog();
        menu().OnMoreButtonClicked();
        EXPECT_TRUE(logged("refused to open address: " + std::string(bad), LogLevel::Warning)) << bad;
    }
    // Still the one start from the accepted address, so none of the refused ones reached the
    // opener.
    EXPECT_EQ(opened.size(), 1u);

    // No opener on the system: said in the log, and the menu goes on.
    openerThere = false;
    // The loop left a refused address behind. Without a good one here the refusal would be logged,
    // and the missing opener would not be reached.
    menu().storePageURL = "https://cellblock.example/more";
    markLog();
    menu().OnMoreButtonClicked();
    EXPECT_TRUE(
        logged("cannot open https://cellblock.example/more: no xdg-open on this system", LogLevel::Warning));
    frame();
    menu().OnExit();
    EXPECT_TRUE(active("UICanvas/ExitPanel"));
}

TEST_F(MainScene, YesLeavesTheGame) {
    load(0);
    menu().OnClickYes();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(MainScene, AMenuWithoutItsClickSoundStillDoesItsWork) {
    load(0);
    // Removed at once, so that the sound is already gone when OnExit is called without a frame in
    // between.
    engine().destroyImmediate(find("ButtonClickSound"));
    markLog();
    menu().OnExit();
    EXPECT_TRUE(active("UICanvas/ExitPanel"));
    EXPECT_TRUE(
        logged("MainScene_PP: the menu has no ButtonClickSound with an audio source", LogLevel::Warning));
}

// A gameplay scene that is refused is asked for once more, not every frame: refused again, the menu
// says so once, in its dialog and in the log, and stays playable; the player's next try gets its own
// second chance, and a refusal that mends on the second ask plays on.
TEST_F(MainScene, ARefusedGameplaySceneIsRetriedOnceThenShownToThePlayer) {
    int asked = 0;
    // prepare shares this counter through the pointer but holds asked by reference, so it may run
    // only while the test body does.
    auto refuse = std::make_shared<int>(0);  // how many asks are still to be refused
    cb::SceneSource gameplay;
    gameplay.name = "Gameplay";
    // An empty Builder together with a text in error means the scene is refused; a filled one
    // builds it. The text is what later shows in the dialog and in the log.
    gameplay.prepare = [&asked, refuse](cb::Engine&, std::string* error) {
        ++asked;
        if (*refuse > 0) {
            --*refuse;
            *error = "Gameplay.json: /objects/3: no component type named Nope";
            return cb::SceneSource::Builder();
        }
        return cb::SceneSource::Builder([](cb::Engine& e) { e.createObject("GameplayStandIn"); });
    };
    std::vector<cb::SceneSource> list = engine().buildList();
    // Index 1 is the gameplay scene, between the menu at 0 and the consent screen at 2. The list
    // is a copy, so the change counts only once it is handed back with setBuildList.
    list[1] = gameplay;
    engine().setBuildList(list);
    menuScene = [](cb::Engine& e) {
        MainScene_PP* m = buildMenu(e);
        // The panel is placed beside MainMenuPanel under the same parent, which gives it the path
        // UICanvas/LoadFailed used below.
        m->LoadFailedPanel = inactiveObject(e, "LoadFailed", m->MainMenuPanel->parent());
        m->LoadFailedText = e.createObject("Why", m->LoadFailedPanel.get())->addComponent<Text>();
    };
    const std::string gaveUp =
        "MainScene_PP: the gameplay scene cannot be loaded, so the menu stays: Gameplay.json: /objects/3: no "
        "component type named Nope";
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"the loading bar",
         [&] {
             menu().StartLoadingBar();
             // From 0.999 a single step of 1/600 fills the bar, so this case asks for the scene at
             // once instead of after ten seconds, well within the 120 frames run below.
             menu().loadingslider->value = 0.999f;
         }},
        {"new game", [&] { menu().OnClickNewGame(); }},
        {"a mission picked", [&] { menu().OnOK(); }},
        {"a scene binding", [&] { menu().LoadTheScene(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(0);
        asked = 0;
        *refuse = 100;
        markLog();
        c.start();
        // Two seconds of frames: a menu that asked in every frame would reach a count near 120
        // here, not 2.
        engine().runFrames(120);
        EXPECT_EQ(asked, 2) << "the first ask and one retry";
        EXPECT_EQ(scene(), "init");
        EXPECT_TRUE(active("UICanvas/LoadFailed"));
        EXPECT_EQ(menu().LoadFailedText->text, "Gameplay.json: /objects/3: no component type named Nope");
        EXPECT_EQ(logCount(gaveUp), 1);
        // Giving up has to undo the loading state as well. A bar left full would ask for the scene
        // again in the next frame, with or without loadcheck.
        EXPECT_FALSE(active("UICanvas/Loading"));
        EXPECT_FALSE(menu().loadcheck);
        EXPECT_EQ(menu().loadingslider->value, 0.0f);

        // Back on the main panel; another try is the player's, with its own retry.
        menu().OnClickLoadFailedOk();
        EXPECT_FALSE(active("UICanvas/LoadFailed"));
        EXPECT_TRUE(active("UICanvas/MainMenuPanel"));
        // Neither asked nor the log mark is reset between the two tries, so the totals go on from
        // 2 to 4 asks and from 1 to 2 messages.
        c.start();
        engine().runFrames(120);
        EXPECT_EQ(asked, 4);
        EXPECT_EQ(logCount(gaveUp), 2);
    }

    // Refused once, then the retry goes through.
    load(0);
    asked = 0;
    *refuse = 1;
    menu().OnClickNewGame();
    // The first ask uses up the one refusal and the retry gets a builder; three frames have to be
    // enough for both and for the change of scene.
    engine().runFrames(3);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(scene(), "Gameplay");
    EXPECT_NE(find("GameplayStandIn"), nullptr);
}

}  // namespace
}  // namespace cbtest
