/*
 * Converts between AdFill values and their lowercase names; matching is exact, so "Fill" is
 * refused.
 */
#include "platform/ads/AdSimulation.h"

namespace cb {

bool parseAdFill(std::string_view text, AdFill* out) {
    if (text == "fill") {
        *out = AdFill::Fill;
    } else if (text == "nofill") {
        *out = AdFill::NoFill;
    } else if (text == "offline") {
        *out = AdFill::Offline;
    } else {
        // Unknown text leaves *out untouched, so the caller's earlier value survives.
        return false;
    }
    return true;
}

const char* adFillName(AdFill fill) {
    switch (fill) {
        case AdFill::NoFill:
            return "nofill";
        case AdFill::Offline:
            return "offline";
        default:
            return "fill";
    }
}

}  // namespace cb
