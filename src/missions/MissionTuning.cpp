/*
 * Supplies the distances at which spawned AI characters see, notice and stand, and writes them to
 * their controllers. Tuning has two layers: the caller first applies a common set for the mission,
 * then tuneCharacters lays the sparse per-character rows over it. One pair of functions serves the
 * first objective and another pair serves later changes of objective. Reversing the layers would
 * let the common values wipe out the individual ones.
 */
#include "missions/MissionTuning.h"

#include <array>

#include "platform/character/AIController.h"
#include "platform/engine/Engine.h"

namespace cb {
namespace {

// Marks a column the row does not set, so the common value applied earlier shows through.
constexpr std::nullopt_t _ = std::nullopt;

// Columns: sight, notice, friend-hurt, min stand, max stand.
// clang-format off
const TuningRow kMission0[] = {
    {0, {_, 12, _, _, _}},   {1, {15, 10, _, _, 5}}, {2, {15, 20, 30, _, 5}},
    {3, {_, _, 30, _, _}},   {4, {_, _, 30, _, _}},  {5, {_, _, 20, _, 5}},
};
// Entries may be left out: characters 6 and 8 have no row and keep the common values. Row 1 sets
// sight 10, notice 12, friend-hurt 20 and max stand 5, and leaves min stand alone.
const TuningRow kMission1[] = {
    {0, {15, 5, _, _, _}},  {1, {10, 12, 20, _, 5}}, {2, {15, _, _, _, _}},  {3, {15, _, 15, _, 5}},
    {4, {10, _, 20, _, 5}}, {5, {15, _, 20, _, 10}}, {7, {_, _, 20, _, _}},  {9, {_, _, _, _, 80}},
};
const TuningRow kMission2[] = {
    {0, {19, _, 20, _, _}},  {1, {20, _, 15, _, 15}}, {2, {20, _, 20, _, 10}},
    {3, {_, _, 30, _, 15}},  {4, {14, _, 20, _, _}},  {5, {_, _, 20, _, 10}},
};
const TuningRow kMission3[] = {
    {0, {_, 9.5f, 25, _, _}}, {1, {_, 10, 25, _, _}},  {2, {10, _, 15, _, _}},  {3, {_, _, 20, _, 40}},
    {4, {_, _, _, _, 7}},     {5, {15, _, _, _, 7}},   {6, {_, _, _, _, 30}},   {7, {_, _, _, _, 40}},
    {8, {_, _, 12, _, 40}},   {9, {_, _, _, _, 40}},   {10, {_, _, 15, _, 60}}, {11, {35, _, 15, _, 60}},
};
const TuningRow kMission4[] = {
    {0, {_, _, _, _, 40}},  {2, {_, _, 25, _, _}},  {3, {_, _, 25, _, _}},    {4, {_, _, _, _, 40}},
    {7, {_, _, 20, _, 40}}, {8, {_, _, 20, _, _}},  {9, {_, _, 25, _, _}},    {10, {40, _, 25, _, 40}},
    {11, {_, _, 25, _, _}},
};

// clang-format on

const std::array<std::span<const TuningRow>, 5> kMissionStart = {kMission0, kMission1, kMission2, kMission3,
                                                                 kMission4};

// Objective 1 of mission 4 replaces some of the common values of the change.
const TuningRow kMission4Objective1[] = {
    {0, {_, _, _, _, 30}}, {1, {_, _, _, _, 30}}, {2, {_, _, 25, _, 30}}, {3, {_, _, 15, _, _}},
    {4, {_, _, 20, _, _}}, {5, {_, _, 20, _, _}}, {8, {_, _, 20, _, _}},
};

// Ties a table to one mission and one objective. Further changes of objective are tuned by adding
// a line to kChangeTuning.
struct ChangeTuning {
    std::int32_t level;
    std::int32_t progress;  // the objective that begins
    std::span<const TuningRow> rows;
};
const ChangeTuning kChangeTuning[] = {{4, 1, kMission4Objective1}};

}  // namespace

void applyDistances(AIController& ai, const AiDistances& v) {
    if (v.sight) ai.SightDistance = *v.sight;
    if (v.notice) ai.NoticeDistance = *v.notice;
    if (v.friendHurt) ai.FriendHurtDistance = *v.friendHurt;
    if (v.minStand) ai.MinStandDistance = *v.minStand;
    if (v.maxStand) ai.MaxStandDistance = *v.maxStand;
}

// Positions in `characters` must match the entries of the objective's associated objects, so a
// missing copy has to stay in the span as null. Dropping it would shift every later row onto the
// wrong character.
void tuneCharacters(std::span<Object* const> characters, std::span<const TuningRow> rows,
                    const std::string& context) {
    std::string missing;
    for (const TuningRow& row : rows) {
        const auto index = static_cast<std::size_t>(row.index);
        // A negative index wraps to a huge value in the cast above, so the sign is tested on the
        // original number before the converted one is used.
        Object* character = row.index >= 0 && index < characters.size() ? characters[index] : nullptr;
        AIController* ai = character ? character->getComponent<AIController>() : nullptr;
        if (!ai) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(row.index);
            continue;
        }
        applyDistances(*ai, row.values);
    }
    if (!missing.empty()) Log::warning(context + ": no AI character at entries " + missing);
}

// Values are in the column order of the tables. In mission 4 the max stand is 7 rather than 20;
// its entry 0 is then raised to 40 by its row, while entry 1, which has no row, stays at 7.
AiDistances missionStartDistances(std::int32_t level) {
    return {30, 15, 20, 5, level == 4 ? 7.0f : 20.0f};
}

std::span<const TuningRow> missionStartTuning(std::int32_t level) {
    if (level < 0 || level >= static_cast<std::int32_t>(kMissionStart.size())) return {};
    return kMissionStart[static_cast<std::size_t>(level)];
}

// Same order of values, for characters spawned later. In mission 4, objective 1, entry 2 starts
// with friend-hurt 10 and max stand 10, and its row lifts them to 25 and 30.
AiDistances objectiveChangeDistances(std::int32_t level) {
    return {25, 10, 10, 4, level == 4 ? 10.0f : 20.0f};
}

// No match gives an empty span, for which tuneCharacters does nothing and logs no warning.
std::span<const TuningRow> objectiveChangeTuning(std::int32_t level, std::int32_t progress) {
    for (const ChangeTuning& t : kChangeTuning) {
        if (t.level == level && t.progress == progress) return t.rows;
    }
    return {};
}

}  // namespace cb
