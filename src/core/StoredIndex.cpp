#include "core/StoredIndex.h"

#include <string>

#include "core/StoreKeys.h"
#include "platform/engine/Log.h"

namespace cb {

namespace {

struct KeyRule {
    std::string_view key;
    OutOfRange below, above;
};

// Each key's safe value. "Unlocked" below 0 would lock even the first mission; above the list, the
// mission list writes it back as its last entry and a success raises it only from the mission at or
// above it. A look outside the nine leaves the character as it was and the appearance screen's next
// and previous wrap from it; the environment index indexes nothing but its own cycle, which wraps.
constexpr KeyRule kRules[] = {
    {StoreKeys::CurrentMission, OutOfRange::First, OutOfRange::First},
    {StoreKeys::Unlocked, OutOfRange::First, OutOfRange::AsRead},
    {StoreKeys::SelectedTexture, OutOfRange::AsRead, OutOfRange::AsRead},
    {StoreKeys::EnvSelectedTexture, OutOfRange::AsRead, OutOfRange::AsRead},
};

}  // namespace

std::int32_t safeIndex(std::string_view what, std::int32_t value, std::int32_t count, OutOfRange below,
                       OutOfRange above) {
    if (count < 1) count = 1;
    if (value >= 0 && value < count) return value;
    const OutOfRange rule = value < 0 ? below : above;
    const std::int32_t safe = rule == OutOfRange::AsRead                 ? value
                              : rule == OutOfRange::Nearest && value > 0 ? count - 1
                                                                         : 0;
    Log::warning(std::string(what) + " " + std::to_string(value) + " is outside 0 to " +
                 std::to_string(count - 1) +
                 (rule == OutOfRange::AsRead ? "; read as it is" : "; using " + std::to_string(safe)));
    return safe;
}

std::int32_t storedIndex(const Store& store, std::string_view key, std::int32_t count) {
    KeyRule rule{key, OutOfRange::First, OutOfRange::First};
    for (const KeyRule& r : kRules) {
        if (r.key == key) rule = r;
    }
    return safeIndex("stored \"" + std::string(key) + "\"", store.getInt(key), count, rule.below, rule.above);
}

}  // namespace cb
