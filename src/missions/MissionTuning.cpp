#include "missions/MissionTuning.h"

#include <array>

#include "platform/character/AIController.h"

namespace cb {
namespace {

constexpr std::nullopt_t _ = std::nullopt;

// Columns: sight, notice, friend-hurt, min stand, max stand.
// clang-format off
const TuningRow kMission0[] = {
    {0, {_, 12, _, _, _}},   {1, {15, 10, _, _, 5}}, {2, {15, 20, 30, _, 5}},
    {3, {_, _, 30, _, _}},   {4, {_, _, 30, _, _}},  {5, {_, _, 20, _, 5}},
};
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

}  // namespace

void applyDistances(AIController& ai, const AiDistances& v) {
    if (v.sight) ai.SightDistance = *v.sight;
    if (v.notice) ai.NoticeDistance = *v.notice;
    if (v.friendHurt) ai.FriendHurtDistance = *v.friendHurt;
    if (v.minStand) ai.MinStandDistance = *v.minStand;
    if (v.maxStand) ai.MaxStandDistance = *v.maxStand;
}

AiDistances missionStartDistances(std::int32_t level) {
    return {30, 15, 20, 5, level == 4 ? 7.0f : 20.0f};
}

std::span<const TuningRow> missionStartTuning(std::int32_t level) {
    if (level < 0 || level >= static_cast<std::int32_t>(kMissionStart.size())) return {};
    return kMissionStart[static_cast<std::size_t>(level)];
}

}  // namespace cb
