#pragma once
// Process-wide values: they survive every scene load and are lost when the process ends.
#include <cstdint>

namespace cb {

struct GlobalScripts {
    enum class GameState : std::int32_t { GameReady = 0, GamePlaying = 1 };

    GlobalScripts() = delete;

    static inline bool ShowMainMenuAdd = false;
    static inline std::int32_t mainmenu_checkbt = 0;
    static inline GameState gameState = GameState::GameReady;
    static inline float damage_player = 0;
    static inline bool HeadShot = false;
    static inline std::int32_t DimndCount = 0;
    // The mission being played (a play number); every per-mission table of the gameplay scene uses it.
    static inline std::int32_t CurrLevelIndex = 4;
    // The character model, an index into the gameplay scene's character lists.
    static inline std::int32_t CurrPlayer = 0;
    static inline bool currIndex = false;
};

}  // namespace cb
