#pragma once
// The per-mission lists are authored in one order and played in another (the mission handler's
// LevelsOrder). The components that reorder them when they are created remember where each played
// entry came from, so that a scene written from them gives the lists back in the order of the file.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cb {

// Entry i of `played` came from authored entry from[i] (`from` empty: the list was never reordered).
// Each played entry goes back to its authored place, with whatever has been changed in it since; an
// authored entry that no played entry came from (an order naming one mission twice) is taken from
// `authored`, the list as the file gave it.
template <class T>
std::vector<T> backToAuthored(const std::vector<T>& played, const std::vector<std::int32_t>& from,
                              std::vector<T> authored) {
    if (from.empty()) return played;
    for (std::size_t i = 0; i < played.size(); ++i) {
        // Entries added since the reordering have no authored place but their own.
        const std::size_t at = i < from.size() ? static_cast<std::size_t>(from[i]) : i;
        if (at >= authored.size()) authored.resize(at + 1);
        authored[at] = played[i];
    }
    return authored;
}

}  // namespace cb
