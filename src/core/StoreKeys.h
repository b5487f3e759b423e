#pragma once
// Every key of saved progress. Each holds a 32-bit integer and reads as 0 until written.
#include <string_view>

namespace cb::StoreKeys {

// The mission the main menu's continue resumes with.
inline constexpr std::string_view CurrentMission = "CurrentMission";
// Highest unlocked mission; missions 0 to this value can be picked.
inline constexpr std::string_view Unlocked = "Unlocked";
inline constexpr std::string_view Tank1 = "Tank1";
// How often the in-game rating prompt was closed with a low rating.
inline constexpr std::string_view RateSeen = "RateSeen";
// 1 once the player gave 4 or 5 stars.
inline constexpr std::string_view Rated = "Rated";
inline constexpr std::string_view InventoryStoredToLoad = "InventoryStoredToLoad";
// The chosen character look, 0 to 8.
inline constexpr std::string_view SelectedTexture = "SelectedTexture";
inline constexpr std::string_view EnvSelectedTexture = "EnvSelectedTexture";
inline constexpr std::string_view Coins = "Coins";
// Defaults of the consent components' key settings.
inline constexpr std::string_view policy = "policy";
inline constexpr std::string_view result_gdpr = "result_gdpr";
inline constexpr std::string_view firstTime = "firstTime";

}  // namespace cb::StoreKeys
