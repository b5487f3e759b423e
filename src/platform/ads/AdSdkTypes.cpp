/*
 * Registers two enumerations and two components by name, behind a flag that turns repeated calls
 * into no-ops.
 */
#include "platform/ads/AdSdkTypes.h"

#include "platform/ads/AdScreen.h"
#include "platform/ads/SimulatedAdSettings.h"

namespace cb {

void registerAdSdkTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    // These numbers follow the declaration order of AdFill, so reordering it means changing them
    // too.
    r.addEnum<AdFill>("AdFill", {{"Fill", 0}, {"NoFill", 1}, {"Offline", 2}});
    r.addEnum<AdShowing>("AdShowing",
                         {{"None", 0}, {"Interstitial", 1}, {"RewardedVideo", 2}, {"VideoAd", 3}});
    r.add<AdScreen>("AdScreen");
    r.add<SimulatedAdSettings>("SimulatedAdSettings");
}

}  // namespace cb
