#pragma once
// Distance settings of the AI characters that a mission spawns, as data.
#include <cstdint>
#include <optional>
#include <span>

namespace cb {

class AIController;

// Unset values leave the controller's own.
struct AiDistances {
    std::optional<float> sight, notice, friendHurt, minStand, maxStand;
};

// One row of a mission's table: the entry of the objective's associated objects it tunes.
struct TuningRow {
    std::int32_t index;
    AiDistances values;
};

void applyDistances(AIController& ai, const AiDistances& values);

// What every AI character spawned by the first objective of `level` gets first.
AiDistances missionStartDistances(std::int32_t level);
// The per-character table for the first objective of missions 0 to 4; empty for any other mission.
std::span<const TuningRow> missionStartTuning(std::int32_t level);

}  // namespace cb
