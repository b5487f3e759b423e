// The gameplay scene's HUD as a player sees it on the screens the game runs on, 16:9 and 20:9, at each
// HUD scale the options offer: health, objective, minimap, ammunition, crosshair and caption all on
// screen, and none of them, nor any of the buttons beside them, lying over another or under the ad
// banner at the bottom of the screen. The on-screen controls are checked as they stand once play starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/Types.h"
#include "options/PlayerSettings.h"
#include "platform/ads/AdScreen.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayout.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(CELLBLOCK_SOURCE_DIR) / "assets";
constexpr std::pair<int, int> kScreens[] = {{1280, 720}, {1920, 1080}, {1600, 720}, {2400, 1080}};

// The readouts, then the buttons that share the screen with them in play.
const char* kReadouts[] = {"/UICanvas/HealthBar",
                           "/UICanvas/PoolBar",
                           "/UICanvas/MissionStatement",
                           "/UICanvas/ObjectivePanel",
                           "/UICanvas/MiniMapPanel",
                           "/UICanvas/GameControls/Ammo",
                           "/UICanvas/GameControls/Crosshair",
                           "/UICanvas/Subtitle"};
const char* kButtons[] = {"/UICanvas/PauseBtn",
                          "/UICanvas/SoundOn",
                          "/UICanvas/HintButton",
                          "/UICanvas/GameControls/MoveStick",
                          "/UICanvas/GameControls/FireButton",
                          "/UICanvas/GameControls/AimButton",
                          "/UICanvas/GameControls/JumpButton",
                          "/UICanvas/GameControls/CrouchButton",
                          "/UICanvas/GameControls/WeaponButton",
                          "/UICanvas/GameControls/ReloadButton"};
// The HUD scales of the options' slider: its ends and the middle.
constexpr float kScales[] = {0.75f, 1, 1.25f};

// Where the object stands on screen, opened or not.
UiRect placed(const Object& o) {
    std::vector<const Object*> chain;
    const Canvas* root = nullptr;
    for (const Object* p = &o; p; p = p->parent()) {
        chain.push_back(p);
        if (const Canvas* c = p->getComponent<Canvas>()) root = c;
    }
    if (!root) return {};
    while (chain.back() != &root->object()) chain.pop_back();
    UiFrame f = canvasFrame(*root);
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) f = childFrame(f, **it);
    return f.screen();
}

bool overlap(const UiRect& a, const UiRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string text(const UiRect& r) {
    std::ostringstream s;
    s << "[" << r.x0 << ", " << r.y0 << "] to [" << r.x1 << ", " << r.y1 << "]";
    return s.str();
}

TEST(HudLayout, AtEveryHudScaleEveryReadoutIsOnScreenAndClearOfTheOthersAndOfTheButtons) {
    Log::setEcho(false);
    registerAllTypes();
    const fs::path data = fs::temp_directory_path() / ("cb_hud_" + std::to_string(::getpid()));
    fs::remove_all(data);
    Engine engine;
    engine.assets().setRoot(kAssets.string());
    std::string error;
    auto store = Store::open(data, &error);
    ASSERT_TRUE(store) << error;
    engine.setStore(std::move(store));
    installNullPresentation(engine);
    ASSERT_TRUE(engine.loadSceneNow(sceneFromFile((kAssets / "scenes/Gameplay.json").string())))
        << engine.sceneLoadError();
    std::vector<std::pair<std::string, const Object*>> all;
    for (const char* p : kReadouts) all.emplace_back(p, engine.findIncludingInactive(p));
    for (const char* p : kButtons) all.emplace_back(p, engine.findIncludingInactive(p));
    for (const auto& [path, o] : all) ASSERT_NE(o, nullptr) << path;

    for (const auto& [w, h] : kScreens) {
        for (const float scale : kScales) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at HUD scale " +
                         std::to_string(scale));
            GameSettings settings = PlayerSettings::of(engine).values();
            settings.hudScale = scale;
            PlayerSettings::of(engine).set(engine, settings);
            engine.runFrames(1);
            Screen::of(engine).setSize(w, h);
            std::vector<UiRect> rects;
            for (const auto& [path, o] : all) rects.push_back(placed(*o));
            const float half = AdScreen::kBannerWidth / 2;
            // Screen rectangles count up from the bottom edge, where the banner sits.
            const UiRect banner{w / 2.0f - half, 0, w / 2.0f + half, AdScreen::kBannerHeight};
            for (std::size_t i = 0; i < rects.size(); ++i)
                EXPECT_FALSE(overlap(rects[i], banner)) << all[i].first << " at " << text(rects[i])
                                                        << " lies under the ad banner at " << text(banner);
            for (std::size_t i = 0; i < std::size(kReadouts); ++i) {
                const UiRect& r = rects[i];
                EXPECT_FALSE(r.empty()) << all[i].first;
                EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= static_cast<float>(w) &&
                            r.y1 <= static_cast<float>(h))
                    << all[i].first << " at " << text(r);
            }
            for (std::size_t i = 0; i < rects.size(); ++i) {
                for (std::size_t j = i + 1; j < rects.size(); ++j) {
                    // The look pad is the right of the screen itself; the buttons on it lie over it on
                    // purpose.
                    EXPECT_FALSE(overlap(rects[i], rects[j]))
                        << all[i].first << " at " << text(rects[i]) << " and " << all[j].first << " at "
                        << text(rects[j]);
                }
            }
        }
    }
    engine.setStore(nullptr);
    fs::remove_all(data);
}

}  // namespace
