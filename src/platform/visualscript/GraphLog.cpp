/*
 * Puts the graph tag before a message and hands it to the engine's log; the three levels differ
 * only in the LogLevel they pass.
 */
#include "platform/visualscript/GraphLog.h"

#include <string>

#include "platform/engine/Log.h"

namespace cb {
namespace {
void write(LogLevel level, std::string_view text) {
    std::string line;
    // Sized for both parts, so the appends need no further allocation.
    line.reserve(GraphLog::tag.size() + text.size());
    line.append(GraphLog::tag).append(text);
    Log::write(level, line);
}
}  // namespace

void GraphLog::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void GraphLog::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void GraphLog::error(std::string_view text) {
    write(LogLevel::Error, text);
}

}  // namespace cb
