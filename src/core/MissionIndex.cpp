/*
 * Reads the stored mission and look through storedIndex with their counts as limits, and brings
 * the shared mission index back into range.
 */
#include "core/MissionIndex.h"

#include <string>

#include "core/GlobalScripts.h"
#include "core/StoreKeys.h"
#include "core/StoredIndex.h"

namespace cb {

// The grouping matches the models shown by TextureSelection::apply, so both must change together.
// Look 5 gives character 1; a look outside 0 to 8 keeps current.
std::int32_t characterForLook(std::int32_t look, std::int32_t current) {
    if (look >= 0 && look <= 3) return 0;
    if (look >= 4 && look <= 6) return 1;
    if (look == 7) return 2;
    if (look == 8) return 3;
    return current;
}

bool keepMissionIndexInRange() {
    // The value from before the check is kept so that the result can tell whether it was changed.
    const std::int32_t index = GlobalScripts::CurrLevelIndex;
    GlobalScripts::CurrLevelIndex = safeIndex("mission index", index, kLastMission + 1, OutOfRange::First);
    return GlobalScripts::CurrLevelIndex != index;
}

std::int32_t storedMission(const Store& store) {
    return storedIndex(store, StoreKeys::CurrentMission, kLastMission + 1);
}

std::int32_t storedCharacter(const Store& store, std::int32_t current) {
    return characterForLook(storedIndex(store, StoreKeys::SelectedTexture, kLookCount), current);
}

}  // namespace cb
