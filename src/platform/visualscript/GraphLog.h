#pragma once
// The node library's log. Every line starts with the library's tag, so what a graph reports stands out
// among the game's lines; warnings and errors go to the engine's log at those levels.
#include <string_view>

namespace cb {

struct GraphLog {
    static constexpr std::string_view tag = "[visualscript] ";
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
};

}  // namespace cb
