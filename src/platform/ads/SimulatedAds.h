#pragma once
// The ad networks of the desktop and headless builds: an ad SDK and a second video network that
// behave as real ones do from the game's side (requests answered later, on the SDK's own thread;
// events handed to the main thread; ads that take the screen and close), played out on the engine's
// frames as AdSimulation says. What they show is drawn by an AdScreen.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/AdScreen.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSimulation.h"
#include "platform/ads/AdWorker.h"

namespace cb {

class SimulatedAdSdk;
class SimulatedVideoNetwork;

struct AdStats {
    int loadRequests = 0;
    int bannersCreated = 0;
    int interstitialsCreated = 0;
    int interstitialsShown = 0;
    int rewardedVideosShown = 0;
    // Rewarded videos watched to the end.
    int rewardedVideosCompleted = 0;
    // Calls of the second network's show, and how many of them put an ad on screen.
    int videoAdRequests = 0;
    int videoAdsShown = 0;
    // Shows refused because another full-screen ad was up.
    int showsRefused = 0;
};

// An ad's load in flight, answered on the worker: only the answer to the latest request counts.
class AdLoadState {
  public:
    // A new request; returns its ticket.
    std::uint64_t restart();
    // The worker's answer; false when a later request has overtaken it.
    bool answer(std::uint64_t ticket, bool filled);
    bool isLoaded() const;
    // A show takes the loaded ad.
    void consume();

  private:
    mutable std::mutex mutex_;
    std::uint64_t ticket_ = 0;
    bool loaded_ = false;
};

// A banner as the screen sees it; the SDK keeps it on screen until it is destroyed, whether or not
// the game still holds the banner object.
struct SimulatedBannerState {
    AdPosition position = AdPosition::Bottom;
    bool shown = false;  // main thread
    bool destroyed = false;
    AdLoadState load;
};

class SimulatedAds : public AdServices {
  public:
    explicit SimulatedAds(const AdSimulation& settings = {});
    ~SimulatedAds() override;
    static SimulatedAds* of(const Engine& engine) { return engine.subsystem<SimulatedAds>(); }

    AdSdk& sdk() override;
    VideoAdNetwork& videoNetwork() override;

    // Main thread. Changes apply to requests and shows from then on.
    AdSimulation& settings() { return settings_; }
    // Starts the fill-rate draws again from the settings' seed.
    void reseed() { fillDraws_.seed(static_cast<std::uint32_t>(settings_.seed)); }
    const AdStats& stats() const { return stats_; }
    AdShowing showing() const { return show_.kind; }
    bool bannerVisible() const;
    AdWorker& worker() { return *worker_; }

    // ---- for the simulated ad objects, on the main thread ----
    AdStats& counts() { return stats_; }
    // The answer a request for the ad unit will get: empty when it is filled, else the failure.
    std::string answer(const std::string& adUnitId);
    void addBanner(std::shared_ptr<SimulatedBannerState> banner);
    // Puts a full-screen ad up; `closed` runs when it goes (true when its time ran out rather than
    // the close button). False, and counted, while another one is up.
    bool startShow(AdShowing kind, std::string title, std::function<void(bool ranOut)> closed);
    // The close button of the full-screen ad.
    void closeShown();
    // Brings the screen up to date with the banners, the ad on screen and the counts.
    void refresh();

    // Plays out the frame: the ad on screen counts down, the worker's clock moves on by the frame's
    // time (what falls due is answered, and reaches the game at the start of the next frame), and the
    // screen is brought up to date.
    void lateFrame() override;

  private:
    struct Show {
        AdShowing kind = AdShowing::None;
        std::string title;
        double elapsed = 0;
        std::function<void(bool)> closed;
    };
    void finishShow(bool ranOut);
    // How long the ad on screen stays up by itself; 0: until it is closed.
    double showSeconds() const;
    std::string detail() const;
    AdScreen* screen();

    AdSimulation settings_;
    std::mt19937 fillDraws_;
    AdStats stats_;
    Show show_;
    std::vector<std::shared_ptr<SimulatedBannerState>> banners_;
    Ref<AdScreen> screen_;
    bool used_ = false;  // the screen is made on first use
    std::unique_ptr<SimulatedAdSdk> sdk_;
    std::unique_ptr<SimulatedVideoNetwork> videoNetwork_;
    // Last: its thread stops first, while everything its jobs reach still stands.
    std::unique_ptr<AdWorker> worker_;
};

}  // namespace cb
