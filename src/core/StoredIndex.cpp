#include "core/StoredIndex.h"

#include <string>

#include "core/StoreKeys.h"
#include "platform/engine/Log.h"

namespace cb {

std::int32_t safeIndex(std::string_view what, std::int32_t value, std::int32_t count, OutOfRange rule) {
    if (count < 1) count = 1;
    if (value >= 0 && value < count) return value;
    const std::int32_t safe = rule == OutOfRange::Nearest && value > 0 ? count - 1 : 0;
    Log::warning(std::string(what) + " " + std::to_string(value) + " is outside 0 to " +
                 std::to_string(count - 1) + "; using " + std::to_string(safe));
    return safe;
}

std::int32_t storedIndex(const Store& store, std::string_view key, std::int32_t count) {
    const OutOfRange rule = key == StoreKeys::Unlocked ? OutOfRange::Nearest : OutOfRange::First;
    return safeIndex("stored \"" + std::string(key) + "\"", store.getInt(key), count, rule);
}

}  // namespace cb
