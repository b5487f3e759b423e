/*
 * Makes the banners, interstitials and the one rewarded video that the game holds, as thin fronts
 * for SimulatedAds. A load asks SimulatedAds for its answer at once, takes a ticket from an
 * AdLoadState and posts a worker job that hands both back after loadSeconds. The jobs hold weak
 * pointers, so an object dropped in the meantime is left alone. A full-screen show needs a loaded
 * ad and a free screen. Banners have no show of that kind: their state is shared with
 * SimulatedAds, whose refresh decides from it what to draw.
 */
#include "platform/ads/SimulatedAdSdk.h"

#include "platform/ads/SimulatedAds.h"

namespace cb {

namespace {

class SimulatedBanner final : public BannerView {
  public:
    SimulatedBanner(SimulatedAds& ads, std::string adUnitId, AdPosition position)
        : ads_(ads), adUnitId_(std::move(adUnitId)), state_(std::make_shared<SimulatedBannerState>()) {
        state_->position = position;
        ads_.addBanner(state_);
    }

    void loadAd(const AdRequest&) override {
        if (state_->destroyed) return;
        const bool filled = ads_.answer(adUnitId_).empty();
        // restart marks the banner as not loaded, so the refresh below takes it off the screen
        // until the new answer is in.
        const std::uint64_t ticket = state_->load.restart();
        std::weak_ptr<SimulatedBannerState> weak = state_;
        ads_.worker().after(ads_.settings().loadSeconds, [weak, ticket, filled] {
            if (auto s = weak.lock()) s->load.answer(ticket, filled);
        });
        ads_.refresh();
    }
    void show() override { setShown(true); }
    void hide() override { setShown(false); }
    void destroy() override {
        // From here on load, show and hide return early, and a refresh drops the state from the
        // list SimulatedAds keeps.
        state_->destroyed = true;
        state_->shown = false;
        ads_.refresh();
    }

  private:
    void setShown(bool shown) {
        if (state_->destroyed) return;
        state_->shown = shown;
        ads_.refresh();
    }
    SimulatedAds& ads_;
    std::string adUnitId_;
    std::shared_ptr<SimulatedBannerState> state_;
};

class SimulatedInterstitial final : public InterstitialAd {
  public:
    SimulatedInterstitial(SimulatedAds& ads, std::string adUnitId)
        : ads_(ads), adUnitId_(std::move(adUnitId)), load_(std::make_shared<AdLoadState>()) {}

    void loadAd(const AdRequest&) override {
        const bool filled = ads_.answer(adUnitId_).empty();
        const std::uint64_t ticket = load_->restart();
        std::weak_ptr<AdLoadState> weak = load_;
        ads_.worker().after(ads_.settings().loadSeconds, [weak, ticket, filled] {
            if (auto s = weak.lock()) s->answer(ticket, filled);
        });
    }
    bool isLoaded() const override { return load_->isLoaded(); }
    void show() override {
        if (!load_->isLoaded()) return;
        // A refused show leaves the ad loaded for another try; calling consume first would lose
        // it.
        if (!ads_.startShow(AdShowing::Interstitial, "Test interstitial ad", nullptr)) return;
        load_->consume();
    }

  private:
    SimulatedAds& ads_;
    std::string adUnitId_;
    std::shared_ptr<AdLoadState> load_;
};

}  // namespace

// Stands outside the unnamed namespace because the header forward-declares it for a member of
// SimulatedAdSdk. weak_from_this works only while a shared_ptr owns the object, which the
// make_shared in SimulatedAdSdk's constructor sees to.
class SimulatedRewardedVideo final : public RewardBasedVideoAd,
                                     public std::enable_shared_from_this<SimulatedRewardedVideo> {
  public:
    explicit SimulatedRewardedVideo(SimulatedAds& ads) : ads_(ads), load_(std::make_shared<AdLoadState>()) {}

    void loadAd(const AdRequest&, const std::string& adUnitId) override {
        const std::string failure = ads_.answer(adUnitId);
        const std::uint64_t ticket = load_->restart();
        std::weak_ptr<SimulatedRewardedVideo> weak = weak_from_this();
        ads_.worker().after(ads_.settings().loadSeconds, [weak, ticket, failure] {
            auto self = weak.lock();
            // A false answer means a later load took a newer ticket, so no event is raised. On a
            // fresh object with loadSeconds 1 and loads at 0 s and 0.4 s, the job due at 1 s
            // brings ticket 1 while 2 is current and is dropped; the one due at 1.4 s counts.
            if (!self || !self->load_->answer(ticket, failure.empty())) return;
            if (failure.empty()) {
                self->onAdLoaded.raise(self.get(), {});
            } else {
                self->onAdFailedToLoad.raise(self.get(), {failure});
            }
        });
    }
    bool isLoaded() const override { return load_->isLoaded(); }
    void show() override {
        if (!load_->isLoaded()) return;
        // Copied when the show starts, so a settings change during the video does not alter its
        // reward.
        const Reward reward{ads_.settings().rewardAmount, ads_.settings().rewardType};
        std::weak_ptr<SimulatedRewardedVideo> weak = weak_from_this();
        SimulatedAds& ads = ads_;
        auto closed = [&ads, weak, reward](bool ranOut) {
            if (ranOut) ++ads.counts().rewardedVideosCompleted;
            // The SDK tells of the reward and the close from its own thread.
            ads.worker().after(0, [weak, reward, ranOut] {
                auto self = weak.lock();
                if (!self) return;
                // The reward is raised before the close; a video closed early raises only the
                // close.
                if (ranOut) self->onAdRewarded.raise(self.get(), reward);
                self->onAdClosed.raise(self.get(), {});
            });
        };
        if (!ads_.startShow(AdShowing::RewardedVideo, "Rewarded video", closed)) return;
        load_->consume();
    }

  private:
    SimulatedAds& ads_;
    std::shared_ptr<AdLoadState> load_;
};

SimulatedAdSdk::SimulatedAdSdk(SimulatedAds& ads)
    : ads_(ads), rewarded_(std::make_shared<SimulatedRewardedVideo>(ads)) {}

std::shared_ptr<BannerView> SimulatedAdSdk::createBanner(const std::string& adUnitId, AdSize,
                                                         AdPosition position) {
    ++ads_.counts().bannersCreated;
    return std::make_shared<SimulatedBanner>(ads_, adUnitId, position);
}

std::shared_ptr<InterstitialAd> SimulatedAdSdk::createInterstitial(const std::string& adUnitId) {
    ++ads_.counts().interstitialsCreated;
    ads_.refresh();
    return std::make_shared<SimulatedInterstitial>(ads_, adUnitId);
}

std::shared_ptr<RewardBasedVideoAd> SimulatedAdSdk::rewardBasedVideo() {
    return rewarded_;
}

}  // namespace cb
