/*
 * Starts the second video network once, by a delayed worker job that sets a shared atomic flag,
 * and lets show put up an ad only after that. The job holds the flag weakly and never touches the
 * network object.
 */
#include "platform/ads/SimulatedVideoNetwork.h"

#include "platform/ads/SimulatedAds.h"

namespace cb {

SimulatedVideoNetwork::SimulatedVideoNetwork(SimulatedAds& ads)
    : ads_(ads), started_(std::make_shared<std::atomic<bool>>(false)) {}

void SimulatedVideoNetwork::initialize(const std::string& gameId, bool testMode) {
    // A network starts once per run; later calls change nothing.
    if (initializing_) return;
    // Set before the check below, so a first call that cannot start the network still uses up the
    // one start.
    initializing_ = true;
    testMode_ = testMode;
    const bool starts = !gameId.empty() && ads_.settings().fill != AdFill::Offline;
    if (!starts) return;
    std::weak_ptr<std::atomic<bool>> weak = started_;
    ads_.worker().after(ads_.settings().loadSeconds, [weak] {
        if (auto s = weak.lock()) s->store(true);
    });
}

void SimulatedVideoNetwork::show() {
    ++ads_.counts().videoAdRequests;
    if (isInitialized())
        ads_.startShow(AdShowing::VideoAd, testMode_ ? "Test video ad" : "Video ad", nullptr);
    ads_.refresh();
}

}  // namespace cb
