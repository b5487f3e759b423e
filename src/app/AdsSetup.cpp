/*
 * Turns the --ads answer into simulation settings, sets the interstitial's own closing time to
 * zero when a DesktopWindow exists, and adds the simulated networks as a subsystem.
 */
#include "app/AdsSetup.h"

#include "platform/ads/SimulatedAds.h"
#include "platform/backend/DesktopWindow.h"

namespace cb {

void installAds(Engine& engine, const Options& options) {
    AdSimulation settings;
    if (!parseAdFill(options.ads, &settings.fill)) {
        Log::warning("--ads " + options.ads + ": expected fill, nofill or offline; using fill");
    }
    if (engine.subsystem<DesktopWindow>()) settings.interstitialSeconds = 0;
    engine.addSubsystem(std::make_unique<SimulatedAds>(settings));
}

}  // namespace cb
