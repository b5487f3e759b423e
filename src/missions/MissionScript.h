#pragma once
// What follows each completed objective, per mission: log lines, objective messages, timed advances and
// hidden objects. The handler runs the rows of its mission that match the new Progress, in order.
#include <cstdint>
#include <span>
#include <string_view>

namespace cb {

enum class ScriptStepKind {
    LogProgress,    // "Current " followed by Progress
    Log,            // the text as a log line
    Show,           // the text in the objective message panel
    ProgressLater,  // Progressed, 3 seconds later
    HideEntries,    // deactivate these entries of objective 0's associated objects
};

struct ScriptStep {
    ScriptStepKind kind;
    std::string_view text = {};
    std::span<const std::int32_t> entries = {};
};

struct ScriptRow {
    static constexpr std::int32_t kAlways = -1;
    std::int32_t mission;
    std::int32_t progress;  // the Progress it runs at, or kAlways
    std::span<const ScriptStep> steps;
};

std::span<const ScriptRow> missionScript();

// Seconds from a scripted advance's message to the advance itself.
constexpr float kScriptedAdvanceDelay = 3;

}  // namespace cb
