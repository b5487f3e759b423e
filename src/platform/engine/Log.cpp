#include "platform/engine/Log.h"

#include <cstdio>

namespace cb {
namespace {
struct LogState {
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
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.lines.size() >= s.capacity) {
        const std::size_t drop = s.capacity / 2;
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(drop));
        s.dropped += drop;
    }
    s.lines.push_back({level, std::string(text)});
}

const std::vector<LogLine>& Log::lines() {
    return state().lines;
}
void Log::clear() {
    state().dropped += state().lines.size();
    state().lines.clear();
}
std::size_t Log::written() {
    return state().dropped + state().lines.size();
}
std::vector<LogLine> Log::since(std::size_t mark) {
    const LogState& s = state();
    const std::size_t first = mark > s.dropped ? mark - s.dropped : 0;
    if (first >= s.lines.size()) return {};
    return {s.lines.begin() + static_cast<std::ptrdiff_t>(first), s.lines.end()};
}
void Log::setEcho(bool echo) {
    state().echo = echo;
}
void Log::setCapacity(std::size_t lines) {
    state().capacity = lines < 2 ? 2 : lines;
}

}  // namespace cb
