// Stored values that index a table, as a damaged or hand-edited store may hold them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "core/StoredIndex.h"
#include "platform/engine/Log.h"

using namespace cb;

namespace {

TEST(StoredIndex, ValuesOutsideTheTableReadAsASafeEntryWithOneWarning) {
    Log::setEcho(false);
    const auto dir = std::filesystem::temp_directory_path() / ("cb_stored_index_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::string error;
    auto store = Store::open(dir, &error);
    ASSERT_TRUE(store) << error;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::string_view key;
        std::int32_t count;
        bool absent;
        std::int32_t stored, read;
    };
    const Case cases[] = {
        {StoreKeys::CurrentMission, 5, true, 0, 0},
        {StoreKeys::CurrentMission, 5, false, 3, 3},
        {StoreKeys::CurrentMission, 5, false, 4, 4},
        {StoreKeys::CurrentMission, 5, false, 5, 0},
        {StoreKeys::CurrentMission, 5, false, -1, 0},
        {StoreKeys::CurrentMission, 5, false, kMax, 0},
        {StoreKeys::CurrentMission, 5, false, kMin, 0},
        {StoreKeys::Unlocked, 5, false, 9, 4},  // the mission list's own rule: the last mission
        {StoreKeys::Unlocked, 5, false, kMax, 4},
        {StoreKeys::Unlocked, 5, false, -3, 0},
        {StoreKeys::Unlocked, 5, false, 2, 2},
        {StoreKeys::SelectedTexture, 9, false, 8, 8},
        {StoreKeys::SelectedTexture, 9, false, 9, 0},
        {StoreKeys::SelectedTexture, 9, false, -1, 0},
        {StoreKeys::EnvSelectedTexture, 3, false, 3, 0},
        {StoreKeys::EnvSelectedTexture, 3, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        if (c.absent)
            store->deleteKey(c.key);
        else
            store->setInt(c.key, c.stored);
        const auto mark = Log::written();
        EXPECT_EQ(storedIndex(*store, c.key, c.count), c.read);
        const auto lines = Log::since(mark);
        if (c.stored == c.read) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, LogLevel::Warning);
            EXPECT_EQ(lines[0].text, "stored \"" + std::string(c.key) + "\" " + std::to_string(c.stored) +
                                         " is outside 0 to " + std::to_string(c.count - 1) + "; using " +
                                         std::to_string(c.read));
        }
        // The stored value itself is left as it was: the next writer of the key mends it.
        EXPECT_EQ(store->getInt(c.key), c.stored);
    }
    // The mission the menu continues with is the same guard on "CurrentMission".
    store->setInt(StoreKeys::CurrentMission, 7);
    EXPECT_EQ(storedMission(*store), 0);
    store->setInt(StoreKeys::CurrentMission, 2);
    EXPECT_EQ(storedMission(*store), 2);
    store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
