#pragma once
// The game's log: one line per call, to stderr and to an in-memory buffer that tests and the scenario
// console read back. There is one log for the program, not one per engine: the loaders and the registry
// write to it with no engine at hand, and lines go to the one stderr anyway. Any thread may write.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Everything logged since start (or the last clear), oldest first; for tests, while nothing else
    // writes.
    static const std::vector<LogLine>& lines();
    // Lines written since start, counting those dropped from the front: a mark that survives trimming.
    static std::size_t written();
    // The lines written since a mark taken from written().
    static std::vector<LogLine> since(std::size_t mark);
    static void clear();
    // Whether lines also go to stderr (on by default; tests turn it off to keep output short).
    static void setEcho(bool echo);
    // Keeps the buffer bounded in long runs: lines beyond this many are dropped from the front.
    static void setCapacity(std::size_t lines);
};

}  // namespace cb
