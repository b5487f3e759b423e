// The gameplay HUD drawn in a real window (SDL's offscreen driver, Mesa llvmpipe) at the ends and the
// middle of the options' HUD scale, on 16:9 and 20:9 screens: every touch button shows where the
// layout puts it, the frame with the controls against the same frozen frame without them. With
// CELLBLOCK_SHOT_DIR set, each is also written there as a PNG to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ShippedGameWindow.h"
#include "app/Types.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameManager_KT70.h"
#include "options/PlayerSettings.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/ui/UiLayout.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

struct ScreenSize {
    int width, height;
};

const char* kTouchButtons[] = {"FireButton",   "AimButton",    "JumpButton",
                               "CrouchButton", "WeaponButton", "ReloadButton"};

class HudInAWindow : public cbtest::ShippedGameWindow<::testing::TestWithParam<ScreenSize>> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openShippedGame("cb_hud_window"));
        ASSERT_NO_FATAL_FAILURE(openWindow(GetParam().width, GetParam().height));
        GlobalScripts::CurrLevelIndex = 0;
        ASSERT_TRUE(engine.loadSceneNow(1)) << engine.sceneLoadError();
    }

    // Mean brightness (0..765) of the middle of a rectangle given from the bottom-left corner.
    double brightness(const UiRect& r) const {
        double sum = 0;
        int n = 0;
        for (float y = r.y0 + r.height() * 0.2f; y < r.y1 - r.height() * 0.2f; y += 1) {
            for (float x = r.x0 + r.width() * 0.2f; x < r.x1 - r.width() * 0.2f; x += 1) {
                sum += at(x, y).brightness();
                ++n;
            }
        }
        return n ? sum / n : 0;
    }
};

TEST_P(HudInAWindow, EveryTouchButtonIsDrawnWhereTheHudScalePutsIt) {
    for (int i = 0; i < 60 && (i == 0 || engine.time().timeScale > 0); ++i) frame();
    ASSERT_NE(GameManager_KT70::instance.get(), nullptr);
    GameManager_KT70::instance->StartGame();
    for (int i = 0; i < 30; ++i) frame();
    Object* controls = engine.findIncludingInactive("/UICanvas/GameControls");
    ASSERT_TRUE(controls && controls->activeInHierarchy());
    for (const float scale : {0.75f, 1.0f, 1.25f}) {
        SCOPED_TRACE("HUD scale " + std::to_string(scale));
        GameSettings s = PlayerSettings::of(engine).values();
        s.hudScale = scale;
        // The window as it is: the settings' own size would resize it.
        s.width = GetParam().width;
        s.height = GetParam().height;
        PlayerSettings::of(engine).set(engine, s);
        // Frozen, so the frames with and without the controls show the same view.
        engine.clock().setTimeScale(0);
        frame();
        draw("hud-" + std::to_string(static_cast<int>(scale * 100)));
        const std::vector<std::uint8_t> with = pixels;
        controls->setActive(false);
        draw();
        const std::vector<std::uint8_t> without = pixels;
        controls->setActive(true);
        for (const char* name : kTouchButtons) {
            UiRect r;
            Object* button = controls->findChild(name);
            ASSERT_TRUE(button && uiScreenRect(*button, &r)) << name;
            // The disc is a light veil over the game and the label is white: the middle is lighter.
            pixels = with;
            const double shown = brightness(r);
            pixels = without;
            const double bare = brightness(r);
            EXPECT_GT(shown - bare, 40)
                << name << " at [" << r.x0 << ", " << r.y0 << "] to [" << r.x1 << ", " << r.y1 << "]";
        }
        engine.clock().setTimeScale(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudInAWindow,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 720}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
