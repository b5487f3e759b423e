#pragma once
// What both kinds of mission intro do at their ends.
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

// Switches every existing entry on or off.
void setAllActive(const std::vector<Ref<Object>>& objects, bool active);

// The mission's first objective is set up first, then the gameplay manager enters play.
void startMissionPlay();

}  // namespace cb
