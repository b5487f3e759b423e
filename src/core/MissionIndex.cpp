#include "core/MissionIndex.h"

#include <string>

#include "core/GlobalScripts.h"
#include "platform/engine/Log.h"

namespace cb {

std::int32_t characterForLook(std::int32_t look, std::int32_t current) {
    if (look >= 0 && look <= 3) return 0;
    if (look >= 4 && look <= 6) return 1;
    if (look == 7) return 2;
    if (look == 8) return 3;
    return current;
}

bool keepMissionIndexInRange() {
    const std::int32_t index = GlobalScripts::CurrLevelIndex;
    if (index >= 0 && index <= kLastMission) return false;
    Log::warning("mission index " + std::to_string(index) + " is outside 0 to " +
                 std::to_string(kLastMission) + "; playing mission 0");
    GlobalScripts::CurrLevelIndex = 0;
    return true;
}

}  // namespace cb
