/*
 * Adds the ad manager to the type registry; repeat calls do nothing.
 */
#include "ads/AdsTypes.h"

#include "ads/MyAdsManager.h"

namespace cb {

void registerAdsTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registry().add<MyAdsManager>("MyAdsManager");
}

}  // namespace cb
