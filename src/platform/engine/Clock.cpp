/*
 * Turns a requested time scale into one from 0 to kMaxTimeScale, using the fallback for NaN and
 * plus infinity.
 */
#include "platform/engine/Clock.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/engine/Log.h"

namespace cb {

namespace {
std::string shown(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
    return buf;
}
}  // namespace

float soundTimeScale(float asked, float fallback) {
    // Written as a negated range so that NaN, which fails both comparisons, also becomes 1.
    if (!(fallback >= 0 && fallback <= kMaxTimeScale)) fallback = 1;
    if (std::isnan(asked) || asked == std::numeric_limits<float>::infinity()) {
        Log::warning("time scale " + shown(asked) + " refused: it is not a number of times; keeping " +
                     shown(fallback));
        return fallback;
    }
    if (asked > kMaxTimeScale) {
        Log::warning("time scale " + shown(asked) + " is above " + shown(kMaxTimeScale) + "; using " +
                     shown(kMaxTimeScale));
        return kMaxTimeScale;
    }
    // Minus infinity is not refused above; it lands here and gives 0.
    return asked < 0 ? 0 : asked;
}

}  // namespace cb
