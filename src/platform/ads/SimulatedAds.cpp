/*
 * Runs the simulated ad networks from the engine's frames: it decides whether a request is filled,
 * holds the one full-screen ad that can be up, and mirrors banners, that ad and the counts onto an
 * AdScreen. The ad objects call answer, startShow and refresh; lateFrame counts the ad down, moves
 * the worker's clock and redraws. A show ends in finishShow, whether its time ran out or
 * closeShown was called. AdLoadState has a lock because the main thread and the worker both use
 * it; the show, the counts and the settings have none and belong to the main thread.
 */
#include "platform/ads/SimulatedAds.h"

#include <cmath>

#include "platform/ads/SimulatedAdSdk.h"
#include "platform/ads/SimulatedVideoNetwork.h"
#include "platform/ui/Canvas.h"

namespace cb {

namespace {
// Above every canvas of the game's scenes.
constexpr int kScreenSortingOrder = 30000;
}  // namespace

std::uint64_t AdLoadState::restart() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    return ++ticket_;
}

bool AdLoadState::answer(std::uint64_t ticket, bool filled) {
    std::lock_guard lock(mutex_);
    if (ticket != ticket_) return false;
    loaded_ = filled;
    return true;
}

bool AdLoadState::isLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

// Advancing the ticket as well makes any answer still on its way stale, so it cannot mark the used
// ad as loaded again.
void AdLoadState::consume() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    ++ticket_;
}

// sdk_ and videoNetwork_ are built before worker_ exists, so their constructors may keep the
// reference to this object but must not post jobs.
SimulatedAds::SimulatedAds(const AdSimulation& settings)
    : settings_(settings),
      fillDraws_(static_cast<std::uint32_t>(settings.seed)),
      sdk_(std::make_unique<SimulatedAdSdk>(*this)),
      videoNetwork_(std::make_unique<SimulatedVideoNetwork>(*this)),
      worker_(std::make_unique<AdWorker>(settings.lockStep)) {}

SimulatedAds::~SimulatedAds() {
    worker_.reset();
}

AdSdk& SimulatedAds::sdk() {
    used_ = true;
    return *sdk_;
}

VideoAdNetwork& SimulatedAds::videoNetwork() {
    used_ = true;
    return *videoNetwork_;
}

std::string SimulatedAds::answer(const std::string& adUnitId) {
    ++stats_.loadRequests;
    if (adUnitId.empty()) return kAdNoAdUnit;
    switch (settings_.fill) {
        case AdFill::Offline:
            return kAdNetworkError;
        case AdFill::NoFill:
            return kAdNoFill;
        case AdFill::Fill:
            break;
    }
    // A full rate returns before drawing, so it leaves the seeded sequence where it was. Otherwise
    // a rate of 0.25 fills on a draw of 0.2 and fails on one of 0.25, and a rate of 0 fills
    // nothing.
    if (settings_.fillRate >= 1) return "";
    const float draw = std::uniform_real_distribution<float>(0, 1)(fillDraws_);
    return draw < settings_.fillRate ? "" : kAdNoFill;
}

void SimulatedAds::addBanner(std::shared_ptr<SimulatedBannerState> banner) {
    banners_.push_back(std::move(banner));
}

bool SimulatedAds::bannerVisible() const {
    for (const auto& b : banners_) {
        if (b->shown && !b->destroyed && b->load.isLoaded()) return true;
    }
    return false;
}

bool SimulatedAds::startShow(AdShowing kind, std::string title, std::function<void(bool)> closed) {
    if (show_.kind != AdShowing::None) {
        ++stats_.showsRefused;
        refresh();
        return false;
    }
    show_ = {kind, std::move(title), 0, std::move(closed)};
    ++(kind == AdShowing::Interstitial    ? stats_.interstitialsShown
       : kind == AdShowing::RewardedVideo ? stats_.rewardedVideosShown
                                          : stats_.videoAdsShown);
    refresh();
    return true;
}

void SimulatedAds::closeShown() {
    if (show_.kind != AdShowing::None) finishShow(false);
}

void SimulatedAds::finishShow(bool ranOut) {
    // Taken out before the reset, which would destroy it, and called last, when the screen is
    // free, so that it may start another show.
    std::function<void(bool)> closed = std::move(show_.closed);
    show_ = {};
    refresh();
    if (closed) closed(ranOut);
}

void SimulatedAds::lateFrame() {
    const double dt = engine().time().unscaledDeltaTime;
    if (show_.kind != AdShowing::None) {
        show_.elapsed += dt;
        const double limit = showSeconds();
        // The small margin absorbs rounding: ten frames of 0.1 s add up in doubles to just under
        // 1. A limit of 0 or less leaves the ad up until closeShown.
        if (limit > 0 && show_.elapsed + 1e-9 >= limit) finishShow(true);
    }
    // Follows the countdown, so that a close job posted with delay 0 by finishShow is already due
    // in this advance.
    worker_->advance(dt);
    if (used_) refresh();
}

double SimulatedAds::showSeconds() const {
    return show_.kind == AdShowing::Interstitial ? settings_.interstitialSeconds : settings_.videoSeconds;
}

std::string SimulatedAds::detail() const {
    const double limit = showSeconds();
    const double left = std::max(0.0, limit - show_.elapsed);
    // Rounds up, so 2.1 s left reads 3; the margin keeps a rounding error just above 2 from
    // reading 3 as well.
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(left - 1e-9)));
    switch (show_.kind) {
        case AdShowing::Interstitial:
            return limit > 0 ? "Closes in " + seconds + " s" : "Close it to go on";
        case AdShowing::RewardedVideo:
            return "Reward in " + seconds + " s";
        case AdShowing::VideoAd:
            return "Ends in " + seconds + " s";
        default:
            return "";
    }
}

AdScreen* SimulatedAds::screen() {
    if (AdScreen* s = screen_.get(); s && !s->destroying()) return s;
    Object* root = engine().createObject("Ads");
    engine().keepAcrossLoads(root);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortingOrder = kScreenSortingOrder;
    auto* s = root->addComponent<AdScreen>();
    s->build();
    screen_ = s;
    return s;
}

void SimulatedAds::refresh() {
    // Nothing to draw on before the networks are put on an engine.
    if (!attached()) return;
    used_ = true;
    std::erase_if(banners_, [](const auto& b) { return b->destroyed; });
    AdScreen* s = screen();
    AdPosition position = AdPosition::Bottom;
    bool visible = false;
    // With several banners up, the one added last sets the position.
    for (const auto& b : banners_) {
        if (b->shown && b->load.isLoaded()) visible = true, position = b->position;
    }
    s->setBanner(visible, position);
    s->setFullScreen(show_.kind, show_.title, detail());
    s->loadRequests = stats_.loadRequests;
    s->bannersCreated = stats_.bannersCreated;
    s->interstitialsCreated = stats_.interstitialsCreated;
    s->interstitialsShown = stats_.interstitialsShown;
    s->rewardedVideosShown = stats_.rewardedVideosShown;
    s->videoAdRequests = stats_.videoAdRequests;
    s->videoAdsShown = stats_.videoAdsShown;
    s->showsRefused = stats_.showsRefused;
}

}  // namespace cb
