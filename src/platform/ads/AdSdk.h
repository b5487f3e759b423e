#pragma once
// What the game asks of the ad networks: a mobile ad SDK with banners, interstitials and one shared
// rewarded video, and a second video network used as a fallback. A phone build binds the real SDKs
// behind these classes and installs its own AdServices; the desktop and headless builds install the
// simulated ones (SimulatedAds). Every call is made on the main thread; events come back through
// AdEvent, on the main thread as well.
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"
#include "platform/engine/Engine.h"

namespace cb {

// The standard banner, 320 by 50.
enum class AdSize { Banner };
enum class AdPosition { Top, Bottom };

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Takes the banner off the screen for good; the object stays safe to call (it does nothing).
    virtual void destroy() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;

    AdEvent<RewardBasedVideoAd, AdEventArgs> onAdLoaded;
    AdEvent<RewardBasedVideoAd, AdFailedToLoadEventArgs> onAdFailedToLoad;
    AdEvent<RewardBasedVideoAd, Reward> onAdRewarded;
    AdEvent<RewardBasedVideoAd, AdEventArgs> onAdClosed;
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    // The one rewarded-video object of the SDK: every call returns the same.
    virtual std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() = 0;
};

// The second video network.
class VideoAdNetwork {
  public:
    virtual ~VideoAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    // Shows the network's default ad, if it has one to show.
    virtual void show() = 0;
};

// The ad networks of one engine, installed as one of its subsystems.
class AdServices : public Subsystem {
  public:
    static AdServices* of(const Engine& engine) { return engine.subsystem<AdServices>(); }

    virtual AdSdk& sdk() = 0;
    virtual VideoAdNetwork& videoNetwork() = 0;
};

}  // namespace cb
