/*
 * Stores log lines in one mutex-guarded buffer and echoes them to stderr. `dropped` counts the
 * lines that have left the buffer, so a line's number since start is `dropped` plus its index;
 * written() hands out such numbers as marks and since() turns them back into indexes.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>

namespace cb {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<LogLine> lines;
    bool echo = true;
    std::size_t capacity = 200000;
    std::size_t dropped = 0;
};
LogState& state() {
    static LogState s;
    return s;
}
const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        // A string_view need not end in a zero byte, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.lines.size() >= s.capacity) {
        // Dropping half at once keeps the costly erase rare. With capacity 4, the fifth line
        // removes 2 and leaves 3, and written() gives 5.
        const std::size_t drop = s.capacity / 2;
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(drop));
        s.dropped += drop;
    }
    s.lines.push_back({level, std::string(text)});
}

// Returns the live buffer without the lock, so a later write can invalidate what the caller holds.
const std::vector<LogLine>& Log::lines() {
    return state().lines;
}
void Log::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Cleared lines count as dropped, which keeps earlier marks valid.
    s.dropped += s.lines.size();
    s.lines.clear();
}
std::size_t Log::written() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.dropped + s.lines.size();
}
std::vector<LogLine> Log::since(std::size_t mark) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // With 2 dropped, mark 3 starts at index 1; a mark older than the buffer starts at the oldest
    // line kept.
    const std::size_t first = mark > s.dropped ? mark - s.dropped : 0;
    if (first >= s.lines.size()) return {};
    return {s.lines.begin() + static_cast<std::ptrdiff_t>(first), s.lines.end()};
}
void Log::setEcho(bool echo) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}
void Log::setCapacity(std::size_t lines) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Below 2, half the capacity would be 0 and trimming would remove nothing.
    s.capacity = lines < 2 ? 2 : lines;
}

}  // namespace cb
