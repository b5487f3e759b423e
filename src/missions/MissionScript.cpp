/*
 * Holds the scripted reactions to completed objectives as one constant table. Each row ties a
 * mission and a Progress value to a run of steps, and ObjectiveHandler::level_caseScenerio walks
 * the rows and carries the steps out.
 */
#include "missions/MissionScript.h"

namespace cb {
namespace {

using K = ScriptStepKind;
constexpr std::int32_t kAlways = ScriptRow::kAlways;

// Steps hold spans rather than copies, so these index arrays must live as long as the table does.
constexpr std::int32_t kEntry1[] = {1};
constexpr std::int32_t kEntries2And3[] = {2, 3};

constexpr ScriptStep kLogProgress[] = {{K::LogProgress}};
constexpr ScriptStep kLogProgress1[] = {{K::Log, "Current Progress 1"}};
constexpr ScriptStep kShootBarrel[] = {{K::Show, " Now Shoot Barral to Destroy Tank "}};
constexpr ScriptStep kFinalCheckPoint[] = {{K::Show, " Go to the Final Check Point. "}};
constexpr ScriptStep kPrisonersFree[] = {{K::Show, "Congratulations All prisoners are free Now"},
                                         {K::ProgressLater}};
constexpr ScriptStep kNextStation[] = {{K::Log, "Current Progress 1"},
                                       {K::Show, "Nice Work Now Get to the Next Station "}};
constexpr ScriptStep kCompleted[] = {{K::Show, " \nYou Completed the mission"}};
constexpr ScriptStep kSavedStation[] = {{K::Show, " \nCongurlate You Saved Station"}};
constexpr ScriptStep kHide1AndAdvance[] = {{K::HideEntries, {}, kEntry1}, {K::ProgressLater}};
constexpr ScriptStep kHide2And3[] = {{K::HideEntries, {}, kEntries2And3}};
constexpr ScriptStep kHide1[] = {{K::HideEntries, {}, kEntry1}};

// Order matters, because every matching row runs. In mission 10 at Progress 1 the kAlways row logs
// "Current 1" first, then the kNextStation row logs its own line and shows its message.
constexpr ScriptRow kScript[] = {
    {0, kAlways, kLogProgress},  {0, 1, kLogProgress1},     {1, 1, kLogProgress1},
    {1, 3, kShootBarrel},        {1, 4, kFinalCheckPoint},  {2, 3, kPrisonersFree},
    {10, kAlways, kLogProgress}, {10, 1, kNextStation},     {10, 2, kCompleted},
    {10, 3, kSavedStation},      {11, 2, kHide1AndAdvance}, {12, 2, kHide1AndAdvance},
    {13, 2, kHide2And3},         {14, 2, kHide1},
};

}  // namespace

std::span<const ScriptRow> missionScript() {
    return kScript;
}

}  // namespace cb
