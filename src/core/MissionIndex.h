#pragma once
#include <cstdint>

#include "platform/engine/Store.h"

namespace cb {

// Missions 0 to 4 are the ones the per-mission tables of the gameplay scene cover.
inline constexpr std::int32_t kLastMission = 4;

// The looks of the appearance screen, 0 to 8.
inline constexpr std::int32_t kLookCount = 9;

// The character model of a stored look: looks 0-3 use model 0, 4-6 model 1, 7 model 2, 8 model 3; any
// other look keeps `current`.
std::int32_t characterForLook(std::int32_t look, std::int32_t current);

// A mission index from a damaged or edited store would index the gameplay scene's tables out of range:
// such a `CurrLevelIndex` becomes 0, with one warning. True when it was changed.
bool keepMissionIndexInRange();

// The stored "CurrentMission", the mission the main menu continues with: 0 to kLastMission, a value
// outside them reads as 0 with one warning (storedIndex).
std::int32_t storedMission(const Store& store);

// The character model the stored "SelectedTexture" gives (characterForLook); a look outside the nine
// keeps `current`, with one warning (storedIndex).
std::int32_t storedCharacter(const Store& store, std::int32_t current);

}  // namespace cb
