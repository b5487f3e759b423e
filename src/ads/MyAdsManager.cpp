/*
 * Requests and shows the banner, full-screen and rewarded ads, and pays coins for a watched video.
 * Starting makes the first requests and subscribes to the rewarded video's events; after that,
 * work arrives through the public operations and those events. Coins are granted in the rewarded
 * event, not when the video is shown. Without ad networks, services() returns null and the
 * requests and the fallback do nothing.
 */
#include "ads/MyAdsManager.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "core/StoreKeys.h"
#include "platform/engine/Store.h"

namespace cb {

namespace {

constexpr std::int32_t kRewardCoins = 100;

// The amount as the network reports it: "10", "2.5".
std::string amountText(double amount) {
    char buf[32];
    // Writes the shortest text that reads back as the same double, at most 24 characters, so the
    // buffer always suffices. No terminator is written; r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, amount);
    return std::string(buf, r.ptr);
}

}  // namespace

void MyAdsManager::describe(Type<MyAdsManager>& t) {
    t.field("gameId", &MyAdsManager::gameId)
        .field("testMode", &MyAdsManager::testMode)
        .field("appID", &MyAdsManager::appID)
        .field("bannerID", &MyAdsManager::bannerID)
        .field("fullScreenAdID", &MyAdsManager::fullScreenAdID)
        .field("rewardedAdID", &MyAdsManager::rewardedAdID)
        .op("RequestBanner", &MyAdsManager::RequestBanner)
        .op("HideBanner", &MyAdsManager::HideBanner)
        .op("RequestFullScreenAd", &MyAdsManager::RequestFullScreenAd)
        .op("ShowFullScreenAd", &MyAdsManager::ShowFullScreenAd)
        .op("RequestRewardedAd", &MyAdsManager::RequestRewardedAd)
        .op("ShowRewardedAd", &MyAdsManager::ShowRewardedAd);
}

void MyAdsManager::onCreate() {
    engine().keepAcrossLoads(&object());
    if (!instance) {
        instance = this;
        return;
    }
    // Removed now, not at the end of the frame: a duplicate must not live to its start steps, which
    // would put a second banner on the screen.
    engine().destroyImmediate(this);
}

void MyAdsManager::onStart() {
    if (MyAdsManager* first = instance.get()) first->RequestBanner();
    RequestFullScreenAd();
    AdServices* ads = services();
    if (!ads) return;
    // Must be set before RequestRewardedAd, which does nothing while it is null.
    rewardAd = ads->sdk().rewardBasedVideo();
    RequestRewardedAd();
    rewardAd->onAdLoaded.subscribe(*this, &MyAdsManager::HandleRewardBasedVideoLoaded);
    rewardAd->onAdFailedToLoad.subscribe(*this, &MyAdsManager::HandleRewardBasedVideoFailedToLoad);
    rewardAd->onAdRewarded.subscribe(*this, &MyAdsManager::HandleRewardBasedVideoRewarded);
    rewardAd->onAdClosed.subscribe(*this, &MyAdsManager::HandleRewardBasedVideoClosed);
    ads->videoNetwork().initialize(gameId, testMode);
}

// Looks the networks up on every call and warns only the first time they are missing, so callers
// just test for null.
AdServices* MyAdsManager::services() {
    AdServices* ads = AdServices::of(engine());
    if (!ads && !warnedNoServices_) {
        warnedNoServices_ = true;
        Log::warning("MyAdsManager: no ad networks on this engine; no ads are shown");
    }
    return ads;
}

void MyAdsManager::RequestBanner() {
    AdServices* ads = services();
    if (!ads) return;
    // The banner it replaces would otherwise stay on screen for good, out of HideBanner's reach.
    if (bannerView) bannerView->destroy();
    bannerView = ads->sdk().createBanner(bannerID, AdSize::Banner, AdPosition::Bottom);
    bannerView->loadAd(AdRequest{});
    bannerView->show();
}

void MyAdsManager::HideBanner() {
    // The hidden banner is still held, so the next RequestBanner can destroy it.
    if (bannerView) bannerView->hide();
}

void MyAdsManager::RequestFullScreenAd() {
    AdServices* ads = services();
    if (!ads) return;
    // Each request creates a new full-screen ad, while the rewarded video is one object that is
    // loaded again.
    fullScreenAd = ads->sdk().createInterstitial(fullScreenAdID);
    fullScreenAd->loadAd(AdRequest{});
}

void MyAdsManager::showFallback() {
    if (AdServices* ads = services()) ads->videoNetwork().show();
}

void MyAdsManager::ShowFullScreenAd() {
    if (fullScreenAd && fullScreenAd->isLoaded()) {
        fullScreenAd->show();
    } else {
        showFallback();
        Log::info("full screen ad not loaded");
    }
    // Runs whether the ad or the fallback was shown, so the next call has a fresh request behind
    // it.
    RequestFullScreenAd();
}

void MyAdsManager::RequestRewardedAd() {
    if (rewardAd) rewardAd->loadAd(AdRequest{}, rewardedAdID);
}

// Requests nothing itself after showing; the next load starts in the closed event.
void MyAdsManager::ShowRewardedAd() {
    if (rewardAd && rewardAd->isLoaded()) {
        rewardAd->show();
    } else {
        showFallback();
        Log::info("rewarded ad not loaded");
    }
}

void MyAdsManager::HandleRewardBasedVideoLoaded(RewardBasedVideoAd*, const AdEventArgs&) {
    Log::info("rewarded video ad loaded successfully");
}

void MyAdsManager::HandleRewardBasedVideoFailedToLoad(RewardBasedVideoAd*,
                                                      const AdFailedToLoadEventArgs& args) {
    Log::info("failed to load rewarded video ad" + args.message);
}

void MyAdsManager::HandleRewardBasedVideoRewarded(RewardBasedVideoAd*, const Reward& args) {
    Log::info("You have been Rewarded with " + amountText(args.amount) + args.type);
    // The network's amount is only told; the grant is always the same.
    Store& store = engine().store();
    // Added in 64 bits and then capped, so a nearly full balance cannot wrap: 2147483600 + 100 is
    // stored as 2147483647.
    const std::int64_t coins = std::int64_t{store.getInt(StoreKeys::Coins)} + kRewardCoins;
    store.setInt(StoreKeys::Coins, static_cast<std::int32_t>(std::min<std::int64_t>(
                                       coins, std::numeric_limits<std::int32_t>::max())));
}

void MyAdsManager::HandleRewardBasedVideoClosed(RewardBasedVideoAd*, const AdEventArgs&) {
    Log::info("reward video has closed");
    RequestRewardedAd();
}

}  // namespace cb
