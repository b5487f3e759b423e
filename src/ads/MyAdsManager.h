#pragma once
// The game's one ad manager: a banner at the bottom from the moment it starts, one full-screen ad and
// one rewarded video kept loaded, and the second video network when nothing is ready. The first
// manager lives for the whole run; later ones remove themselves.
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"

namespace cb {

class MyAdsManager : public Component {
  public:
    static inline Ref<MyAdsManager> instance;

    // The identifiers are deployment settings; a scene may set its own.
    std::string gameId = "1000001";
    bool testMode = true;
    std::string appID = "sim-app-1000001";
    std::shared_ptr<BannerView> bannerView;
    std::string bannerID = "sim-banner-1000001";
    std::shared_ptr<InterstitialAd> fullScreenAd;
    std::string fullScreenAdID = "sim-interstitial-1000001";
    std::shared_ptr<RewardBasedVideoAd> rewardAd;
    std::string rewardedAdID;

    static void describe(Type<MyAdsManager>& t);

    void onCreate() override;
    void onStart() override;

    void RequestBanner();
    void HideBanner();
    void RequestFullScreenAd();
    void ShowFullScreenAd();
    void RequestRewardedAd();
    void ShowRewardedAd();

    // The rewarded video's events, on the main thread.
    void HandleRewardBasedVideoLoaded(RewardBasedVideoAd* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(RewardBasedVideoAd* sender, const AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoRewarded(RewardBasedVideoAd* sender, const Reward& args);
    void HandleRewardBasedVideoClosed(RewardBasedVideoAd* sender, const AdEventArgs& args);

  private:
    // The engine's ad networks, or null (said once) when none are installed.
    AdServices* services();
    void showFallback();
    bool warnedNoServices_ = false;
};

}  // namespace cb
