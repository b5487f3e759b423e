#pragma once
// How the bot words what it does: points and times for its log lines and its report.
#include <string>

#include "platform/engine/Engine.h"

namespace cb {

// [x, y, z] to the centimetre.
std::string showPoint(Vec3 p);
// "12.3 s".
std::string showSeconds(double s);
// A log line "autoplay at 12.3 s: ...", stamped with the simulated time.
void botSays(const Engine& engine, const std::string& what);

}  // namespace cb
