#pragma once
// Stored values that index a table of the game (the mission to continue, the unlocked missions, the
// chosen look, the environment cycle): a damaged or edited store can hold any number, and a value
// outside the table must never reach it. Every reader of such a key goes through storedIndex.
#include <cstdint>
#include <string_view>

#include "platform/engine/Store.h"

namespace cb {

// What takes the place of a value outside the table, on the side it lies.
enum class OutOfRange {
    First,    // the table's first entry
    Nearest,  // the entry at the end it lies beyond
    AsRead,   // the value as read: the reader's own steps already make it safe
};

// `value` when it lies in 0 to count - 1 (count at least 1); otherwise the entry the rule of its side
// names, with one warning: "<what> <value> is outside 0 to <count - 1>; using <entry>" (AsRead: "; read
// as it is").
std::int32_t safeIndex(std::string_view what, std::int32_t value, std::int32_t count, OutOfRange below,
                       OutOfRange above);
inline std::int32_t safeIndex(std::string_view what, std::int32_t value, std::int32_t count,
                              OutOfRange rule) {
    return safeIndex(what, value, count, rule, rule);
}

// The stored value of `key` as an index into a table of `count` entries, by the key's own rule (the
// table in StoredIndex.cpp). An absent key reads as 0, as everywhere.
std::int32_t storedIndex(const Store& store, std::string_view key, std::int32_t count);

}  // namespace cb
