#pragma once
// What the simulated ad networks put on the screen, drawn with the UI widgets over everything else:
// the banner strip and one full-screen ad at a time (an interstitial, a rewarded video's countdown or
// the second network's video) with a close button. Its fields read back what the networks did, for
// tests and scenarios; SimulatedAds keeps them up to date.
#include <cstdint>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"

namespace cb {

class Text;

enum class AdShowing { None, Interstitial, RewardedVideo, VideoAd };

class AdScreen : public Component {
  public:
    // The standard banner's size in screen pixels, whatever the screen: a HUD keeps clear of it.
    static constexpr float kBannerWidth = 320, kBannerHeight = 50;

    bool bannerVisible = false;
    AdShowing showing = AdShowing::None;
    std::int32_t loadRequests = 0;
    std::int32_t bannersCreated = 0;
    std::int32_t interstitialsCreated = 0;
    std::int32_t interstitialsShown = 0;
    std::int32_t rewardedVideosShown = 0;
    std::int32_t videoAdRequests = 0;
    std::int32_t videoAdsShown = 0;
    std::int32_t showsRefused = 0;

    static void describe(Type<AdScreen>& t);

    // Builds the banner and the full-screen panel under this component's object, which carries the
    // canvas they are drawn on.
    void build();
    void setBanner(bool visible, AdPosition position);
    void setFullScreen(AdShowing kind, const std::string& title, const std::string& detail);

    // The full-screen ad's close button.
    void Close();

  private:
    Ref<Object> banner_;
    Ref<Object> fullScreen_;
    Ref<Text> title_;
    Ref<Text> detail_;
};

}  // namespace cb
