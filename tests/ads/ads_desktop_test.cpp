// The ads as a player sees them in a window (SDL's offscreen driver, Mesa llvmpipe): the banner drawn
// at the bottom of the main menu, and an interstitial drawn over the whole screen with its title and
// close button. With CELLBLOCK_SHOT_DIR set, each is also written there as a PNG to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ShippedGameWindow.h"
#include "ads/MyAdsManager.h"
#include "app/Types.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

using namespace cb;
using cbtest::Pixel;
namespace fs = std::filesystem;

namespace {

class AdsInAWindow : public cbtest::ShippedGameWindow<> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openShippedGame("cb_ads_window"));
        ASSERT_NO_FATAL_FAILURE(openWindow(1280, 720));
        AdSimulation s;
        s.interstitialSeconds = 0;  // as in a window: it waits for the player
        engine.addSubsystem(std::make_unique<SimulatedAds>(s));
        ASSERT_TRUE(engine.loadSceneNow(0)) << engine.sceneLoadError();
    }

    UiRect rectOf(const std::string& path) {
        UiRect r;
        Object* o = engine.findIncludingInactive(path);
        EXPECT_TRUE(o && uiScreenRect(*o, &r)) << path << " has no rectangle on screen";
        return r;
    }
    Color colourOf(const std::string& path) {
        return engine.findIncludingInactive(path)->getComponent<Image>()->color;
    }
    // The share of a rectangle's pixels (every other one) that pass.
    template <class F>
    double share(const UiRect& r, F pass) const {
        int n = 0, total = 0;
        for (float y = r.y0 + 0.5f; y < r.y1; y += 2) {
            for (float x = r.x0 + 0.5f; x < r.x1; x += 2) {
                ++total;
                n += pass(at(x, y));
            }
        }
        return total ? static_cast<double>(n) / total : 0;
    }
};

}  // namespace

TEST_F(AdsInAWindow, TheMenuShowsTheBannerAndAnInterstitialCoversTheScreen) {
    for (int i = 0; i < 5; ++i) frame(0.25);  // the banner and the interstitial load in a second
    draw("banner");
    const UiRect banner = rectOf("/Ads/Banner");
    EXPECT_FLOAT_EQ(banner.y0, 0);
    EXPECT_FLOAT_EQ(banner.centerX(), 640);
    const Color paper = colourOf("/Ads/Banner");
    // Its paper, with the badge and the label's letters on it.
    EXPECT_GT(share(banner, [&](Pixel p) { return p.distance(paper) < 24; }), 0.6);
    EXPECT_GT(share(banner, [&](Pixel p) { return p.brightness() < 300; }), 0.01);
    const Pixel beside = at(banner.x0 - 40, 20);
    EXPECT_GT(beside.distance(paper), 100) << "the game shows beside the banner";

    MyAdsManager::instance->ShowFullScreenAd();
    draw("interstitial");
    const Color backdrop = colourOf("/Ads/FullScreen");
    for (auto [x, y] : {std::pair{100.f, 600.f}, {1180.f, 100.f}, {640.f, 200.f}}) {
        EXPECT_LT(at(x, y).distance(backdrop), 30) << "covered at " << x << "," << y;
    }
    const UiRect title = rectOf("/Ads/FullScreen/Title");
    EXPECT_GT(share(title, [](Pixel p) { return p.brightness() > 600; }), 0.02) << "the title's letters";
    const UiRect close = rectOf("/Ads/FullScreen/CloseButton");
    EXPECT_GT(close.x1, 1200);
    EXPECT_GT(close.y1, 690);
    EXPECT_GT(share(close, [](Pixel p) { return p.brightness() > 600; }), 0.6) << "the close button";
    EXPECT_GT(share(close, [](Pixel p) { return p.brightness() < 200; }), 0.03) << "its X";

    for (int i = 0; i < 40; ++i) frame(0.25);
    EXPECT_EQ(SimulatedAds::of(engine)->showing(), AdShowing::Interstitial) << "in a window it waits";
    ASSERT_NE(UiSystem::of(engine)->tap(close.centerX(), close.centerY()), nullptr);
    draw("closed");
    // The menu shows again; on a first start the privacy-policy dialog's Accept button lies there.
    EXPECT_GT(at(640, 200).distance(backdrop), 30);
}
