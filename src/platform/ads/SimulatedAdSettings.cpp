/*
 * Exposes a component's ad settings as named fields plus an Apply operation, which copies them
 * over the engine's live AdSimulation. Requests read those values when they are made, so answers
 * already on their way keep theirs.
 */
#include "platform/ads/SimulatedAdSettings.h"

#include "platform/ads/SimulatedAds.h"

namespace cb {

void SimulatedAdSettings::describe(Type<SimulatedAdSettings>& t) {
    t.field("fill", &SimulatedAdSettings::fill)
        .field("fillRate", &SimulatedAdSettings::fillRate)
        .field("loadSeconds", &SimulatedAdSettings::loadSeconds)
        .field("interstitialSeconds", &SimulatedAdSettings::interstitialSeconds)
        .field("videoSeconds", &SimulatedAdSettings::videoSeconds)
        .field("rewardAmount", &SimulatedAdSettings::rewardAmount)
        .field("rewardType", &SimulatedAdSettings::rewardType)
        .field("seed", &SimulatedAdSettings::seed)
        .op("Apply", &SimulatedAdSettings::Apply);
}

void SimulatedAdSettings::Apply() {
    SimulatedAds* ads = SimulatedAds::of(engine());
    if (!ads) {
        Log::warning("SimulatedAdSettings on " + object().path() +
                     ": no simulated ad networks on this engine");
        return;
    }
    AdSimulation& s = ads->settings();
    s.fill = fill;
    s.fillRate = fillRate;
    s.loadSeconds = loadSeconds;
    s.interstitialSeconds = interstitialSeconds;
    s.videoSeconds = videoSeconds;
    s.rewardAmount = rewardAmount;
    s.rewardType = rewardType;
    s.seed = seed;
    // Comes after the copy because reseed reads the seed from the settings. It restarts the draws
    // even when the seed is unchanged.
    ads->reseed();
}

}  // namespace cb
