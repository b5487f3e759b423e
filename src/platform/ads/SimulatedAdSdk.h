#pragma once
// The simulated ad SDK: banners, interstitials and the one shared rewarded video. Requests are
// answered on the SDK's worker after the simulated latency; the objects stay valid while their
// SimulatedAds is installed.
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"

namespace cb {

class SimulatedAds;
class SimulatedRewardedVideo;

class SimulatedAdSdk final : public AdSdk {
  public:
    explicit SimulatedAdSdk(SimulatedAds& ads);
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() override;

  private:
    SimulatedAds& ads_;
    std::shared_ptr<SimulatedRewardedVideo> rewarded_;
};

}  // namespace cb
