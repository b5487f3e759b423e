// The shipped gameplay scene in a real window (SDL's offscreen driver, Mesa llvmpipe), played with mouse
// clicks pushed as SDL events at the buttons' places on screen, with pixel checks that each dialog is
// drawn: its dimmed backdrop, its window and title, its labelled buttons. With CELLBLOCK_SHOT_DIR set,
// each dialog is also written there as a PNG to look at. Every screen size plays on both contexts the
// renderer draws on, OpenGL 3.3 core and OpenGL ES 3.0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ShippedGameWindow.h"
#include "app/Types.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameDialogs_KT70.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/ObjectiveHandler.h"
#include "platform/character/CharacterHealth.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"

using namespace cb;
using cbtest::Pixel;
namespace fs = std::filesystem;

namespace {

struct ScreenSize {
    int width, height;
};

class DialogsInAWindow
    : public cbtest::ShippedGameWindow<::testing::TestWithParam<std::tuple<ScreenSize, GlApi>>> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openShippedGame("cb_dialogs"));
        ASSERT_NO_FATAL_FAILURE(openWindow(screen().width, screen().height, std::get<1>(GetParam())));
        GlobalScripts::CurrLevelIndex = 4;
        ASSERT_TRUE(engine.loadSceneNow(1)) << engine.sceneLoadError();
    }

    static ScreenSize screen() { return std::get<0>(GetParam()); }
    GameManager_KT70& manager() { return *GameManager_KT70::instance.get(); }
    GameDialogs_KT70& dialogs() { return *GameDialogs_KT70::instance.get(); }
    Object* find(const std::string& path) { return engine.findIncludingInactive(path); }
    bool active(const std::string& path) {
        Object* o = find(path);
        return o && o->activeInHierarchy();
    }

    // Game time, in few frames (the engine takes at most a third of a second per frame).
    void seconds(double s) {
        for (double t = 0; t < s; t += 0.25) frame(0.25);
    }
    // The camera tour that opens the scene: it ends with the play button shown and time frozen.
    void waitForThePlayButton() {
        for (int i = 0; i < 60 && (i == 0 || engine.time().timeScale > 0); ++i) frame();
        ASSERT_TRUE(active("/UICanvas/PlayButton"));
    }
    // The share of the rectangle's pixels that pass.
    double share(const UiRect& r, const std::function<bool(Pixel)>& pass) const {
        int n = 0, total = 0;
        for (float y = std::floor(r.y0) + 0.5f; y < r.y1; y += 1) {
            for (float x = std::floor(r.x0) + 0.5f; x < r.x1; x += 1) {
                ++total;
                n += pass(at(x, y));
            }
        }
        return total ? static_cast<double>(n) / total : 0;
    }
    double meanBrightness(const UiRect& r) const {
        double sum = 0;
        int total = 0;
        for (float y = r.y0 + 0.5f; y < r.y1; y += 2) {
            for (float x = r.x0 + 0.5f; x < r.x1; x += 2) {
                sum += at(x, y).brightness();
                ++total;
            }
        }
        return sum / total;
    }
    // How bright the screen is left of the middle, where the game shows beside every dialog's window
    // (each is 560 canvas units wide and at least 340 high, in the middle of a canvas 720 units high).
    double besideTheWindow() const {
        const float unit = static_cast<float>(height) / 720, mx = static_cast<float>(width) / 2,
                    my = static_cast<float>(height) / 2;
        return meanBrightness({8, my - 140 * unit, mx - 290 * unit, my + 140 * unit});
    }
    UiRect rectOf(const std::string& path) {
        UiRect r;
        Object* o = find(path);
        EXPECT_TRUE(o && uiScreenRect(*o, &r)) << path << " has no rectangle on screen";
        return r;
    }

    // A player's click at the button, as SDL events through the window's pump.
    void click(const std::string& path) { clickAt(rectOf(path)); }
    void clickAt(const UiRect& r) {
        // SDL counts window rows from the top.
        WindowTest::click(r.centerX(), static_cast<float>(screen().height - static_cast<int>(r.centerY())));
    }

    // The dialog on screen now, against `before`, a frame of the same view without it: the screen beside
    // the window is dimmed, the window and its title band are drawn with the title's letters in them, and
    // every button named shows its label.
    void expectDrawn(const std::string& panel, const std::string& title,
                     const std::vector<std::string>& buttons, double brightnessBefore) {
        SCOPED_TRACE(panel);
        const UiRect window = rectOf(panel + "/Window");
        const double dimmed = besideTheWindow() / brightnessBefore;
        EXPECT_GT(dimmed, 0.2) << "the game stays in view behind the backdrop";
        EXPECT_LT(dimmed, 0.5) << "the backdrop dims the game";
        const Color panelColour = find(panel + "/Window")->getComponent<Image>()->color;
        const Pixel inside = at(window.x0 + 10, window.y0 + 10);
        EXPECT_LT(inside.distance(panelColour), 24) << inside.r << "," << inside.g << "," << inside.b;
        const Color band = find(panel + "/Header")->getComponent<Image>()->color;
        const UiRect t = rectOf(panel + "/" + title);
        const double plain = share(t, [&](Pixel p) { return p.distance(band) < 30; });
        const double letters = share(t, [&](Pixel p) { return p.distance(band) > 200; });
        EXPECT_GT(plain, 0.5) << "the title band";
        EXPECT_GT(letters, 0.02) << "the title's letters";
        EXPECT_LT(letters, 0.4);
        for (const std::string& b : buttons) {
            // Inside the rounded corners, where only the button and its label show.
            const UiRect o = rectOf(panel + "/" + b);
            const UiRect r{o.x0 + o.width() * 0.1f, o.y0 + o.height() * 0.2f, o.x1 - o.width() * 0.1f,
                           o.y1 - o.height() * 0.2f};
            const double light = share(r, [](Pixel p) { return p.brightness() > 300; });
            const double ink = share(r, [](Pixel p) { return p.brightness() < 200; });
            EXPECT_GT(light, 0.6) << b << ": the button";
            EXPECT_GT(ink, 0.03) << b << ": its label";
        }
    }
};

TEST_P(DialogsInAWindow, EveryDialogIsDrawnAsADialog) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* panel;
        const char* title;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"paused",
         [] { GameManager_KT70::instance->OnTapPause(); },
         "/UICanvas/PausedPanel",
         "Title",
         {"ResumeButton", "RestartButton", "MainMenuButton"}},
        {"success",
         [] { GameManager_KT70::instance->OnSuccess(); },
         "/UICanvas/SuccessPanel",
         "Title",
         {"NextButton", "RestartButton", "MainMenuButton"}},
        {"failed",
         [] { GameManager_KT70::instance->OnFail(); },
         "/UICanvas/FailedPanel",
         "FailedTitle",
         {"RestartButton", "MainMenuButton"}},
        {"timeup",
         [] { GameDialogs_KT70::instance->Dia_TimesUp(); },
         "/UICanvas/FailedPanel",
         "TimesUpTitle",
         {"RestartButton", "MainMenuButton"}},
        {"rateus",
         [] { GameManager_KT70::instance->OnSuccessRate(); },
         "/UICanvas/RateUsPanel",
         "Title",
         {"LaterButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalScripts::CurrLevelIndex = 4;
        ASSERT_TRUE(engine.loadSceneNow(1)) << engine.sceneLoadError();
        waitForThePlayButton();
        click("/UICanvas/PlayButton");
        ASSERT_EQ(manager().State, GameStates::Start);
        draw();
        const double before = besideTheWindow();
        c.open();
        draw(c.name);
        expectDrawn(c.panel, c.title, c.buttons, before);
    }
    // One title at a time on the failure panel; the rating panel's five stars are drawn unlit, and a
    // click on the fifth lights all five in gold.
    EXPECT_FALSE(active("/UICanvas/FailedPanel/FailedTitle"));
    const char* stars[] = {"OneStar", "TwoStars", "ThreeStars", "FourStars", "FiveStars"};
    auto gold = [](Pixel p) { return p.r > 200 && p.g > 140 && p.b < 90; };
    auto grey = [](Pixel p) { return p.brightness() > 200 && std::abs(p.r - p.b) < 40; };
    for (const char* star : stars) {
        const UiRect r = rectOf(std::string("/UICanvas/RateUsPanel/") + star);
        EXPECT_GT(share(r, grey), 0.25) << star;
        EXPECT_LT(share(r, gold), 0.05) << star;
    }
    click("/UICanvas/RateUsPanel/FiveStars");
    draw("rated");
    for (const char* star : stars) {
        EXPECT_GT(share(rectOf(std::string("/UICanvas/RateUsPanel/") + star), gold), 0.25) << star;
    }
    EXPECT_TRUE(active("/UICanvas/RateUsPanel/Thanks"));
    EXPECT_FALSE(active("/UICanvas/RateUsPanel/LaterButton"));
}

TEST_P(DialogsInAWindow, PlayPauseAndResumeByClicks) {
    waitForThePlayButton();
    const UiRect play = rectOf("/UICanvas/PlayButton");
    clickAt(play);
    EXPECT_EQ(manager().State, GameStates::Start);
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_FALSE(active("/UICanvas/PlayButton"));
    EXPECT_TRUE(active("/UICanvas/PauseBtn"));
    // A second click where the play button was starts nothing again: mission 4's 3500 hit points are
    // not given back.
    CharacterHealth* health = manager().player->getComponent<CharacterHealth>();
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->maxHealth, 3500);
    health->health = 1200;
    clickAt(play);
    EXPECT_NEAR(health->health, 1200, 1);

    draw("playing");
    const double before = besideTheWindow();
    click("/UICanvas/PauseBtn");
    EXPECT_EQ(manager().State, GameStates::Paused);
    EXPECT_EQ(engine.time().timeScale, 0);
    EXPECT_TRUE(active("/UICanvas/PausedPanel"));
    EXPECT_FALSE(active("/UICanvas/PauseBtn"));
    draw();
    expectDrawn("/UICanvas/PausedPanel", "Title", {"ResumeButton"}, before);

    click("/UICanvas/PausedPanel/ResumeButton");
    EXPECT_FALSE(active("/UICanvas/PausedPanel"));
    EXPECT_EQ(manager().State, GameStates::Start);
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_TRUE(active("/UICanvas/PauseBtn"));
}

TEST_P(DialogsInAWindow, AFailureThenRestartByClick) {
    waitForThePlayButton();
    click("/UICanvas/PlayButton");
    // The player's death asks for the failure dialog three seconds later.
    manager().OnFailAfter(3);
    seconds(2.75);
    draw();
    ASSERT_FALSE(active("/UICanvas/FailedPanel"));
    const double before = besideTheWindow();
    frame(0.25);
    ASSERT_TRUE(active("/UICanvas/FailedPanel"));
    draw();
    expectDrawn("/UICanvas/FailedPanel", "FailedTitle", {"RestartButton"}, before);

    const Ref<GameManager_KT70> failed = GameManager_KT70::instance;
    click("/UICanvas/FailedPanel/RestartButton");
    frame();
    EXPECT_EQ(failed.get(), nullptr) << "the scene was loaded again";
    EXPECT_FALSE(active("/UICanvas/FailedPanel"));
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(ObjectiveHandler::instance->currentLevel, 4);
    waitForThePlayButton();
}

TEST_P(DialogsInAWindow, ASuccessThenNextByClick) {
    waitForThePlayButton();
    click("/UICanvas/PlayButton");
    // The last objective done: five seconds later the success dialog.
    manager().OnSuccessAfter();
    seconds(4.75);
    draw();
    ASSERT_FALSE(active("/UICanvas/SuccessPanel"));
    const double before = besideTheWindow();
    frame(0.25);
    ASSERT_TRUE(active("/UICanvas/SuccessPanel"));
    draw();
    expectDrawn("/UICanvas/SuccessPanel", "Title", {"NextButton", "RestartButton", "MainMenuButton"}, before);

    // Beyond mission 4 the next one is mission 0.
    click("/UICanvas/SuccessPanel/NextButton");
    frame();
    EXPECT_FALSE(active("/UICanvas/SuccessPanel"));
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_EQ(ObjectiveHandler::instance->currentLevel, 0);
    waitForThePlayButton();
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogsInAWindow,
                         ::testing::Combine(::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 720}),
                                            ::testing::Values(GlApi::Desktop33, GlApi::Es30)),
                         [](const ::testing::TestParamInfo<std::tuple<ScreenSize, GlApi>>& p) {
                             const ScreenSize s = std::get<0>(p.param);
                             return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                    (std::get<1>(p.param) == GlApi::Es30 ? "_es30" : "_gl33");
                         });

}  // namespace
