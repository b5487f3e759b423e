/*
 * Builds the bot's texts in a fresh stream per call, so number formatting never carries over.
 */
#include "autoplay/BotText.h"

#include <sstream>

namespace cb {

std::string showPoint(Vec3 p) {
    std::ostringstream out;
    // Fixed notation makes the precision count decimals, not significant digits: 12.346 becomes
    // 12.35.
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "[" << p.x << ", " << p.y << ", " << p.z << "]";
    return out.str();
}

std::string showSeconds(double s) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << s << " s";
    return out.str();
}

void botSays(const Engine& engine, const std::string& what) {
    Log::info("autoplay at " + showSeconds(engine.time().unscaledTime) + ": " + what);
}

}  // namespace cb
