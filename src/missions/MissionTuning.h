#pragma once
// Distance settings of the AI characters that a mission spawns, as data, and the one way they are
// set on the characters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cb {

class AIController;
class Object;

// Unset values leave the controller's own.
struct AiDistances {
    std::optional<float> sight, notice, friendHurt, minStand, maxStand;
};

// One row of a table: the entry of a list of spawned characters it tunes.
struct TuningRow {
    std::int32_t index;
    AiDistances values;
};

void applyDistances(AIController& ai, const AiDistances& values);

// Sets each row's values on the AI controller of `characters[row.index]`. Rows that find no AI
// character there (no such entry, gone, or no controller) are named in one warning:
// "<context>: no AI character at entries 1, 3".
void tuneCharacters(std::span<Object* const> characters, std::span<const TuningRow> rows,
                    const std::string& context);

// What every AI character spawned by the first objective of `level` gets first.
AiDistances missionStartDistances(std::int32_t level);
// The per-character table for the first objective of missions 0 to 4; empty for any other mission.
std::span<const TuningRow> missionStartTuning(std::int32_t level);

// What every AI character spawned by a change of objective in `level` gets first.
AiDistances objectiveChangeDistances(std::int32_t level);
// The table for objective `progress` of `level` as it begins, where it has one (objective 1 of
// mission 4); empty otherwise.
std::span<const TuningRow> objectiveChangeTuning(std::int32_t level, std::int32_t progress);

}  // namespace cb
