/*
 * Builds the text afresh on each call: three elements get two delimiters, an empty list gives an
 * empty string.
 */
#include "platform/visualscript/ConvertListToString.h"

namespace cb::nodes {

void ConvertListToString::In() {
    Result.clear();
    for (std::size_t i = 0; i < Target.size(); ++i) {
        if (i) Result += Delimiter;
        Result += textOf(Target[i], CleanNames);
    }
    Out = true;
}

}  // namespace cb::nodes
