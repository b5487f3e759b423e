// Stored values that index a table, as a damaged or hand-edited store may hold them: every such key,
// above its table, below it, at the ends of the 32-bit range, and in a file whose row is not a
// 32-bit integer at all.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "core/StoredIndex.h"
#include "platform/engine/Log.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class StoredIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        dir = fs::temp_directory_path() / ("cb_stored_index_" + std::to_string(getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<Store> open() {
        std::string error;
        auto store = Store::open(dir, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    fs::path dir;
};

TEST_F(StoredIndex, EveryKeyOutsideItsTableReadsAsItsSafeValueWithOneWarning) {
    auto store = open();
    ASSERT_TRUE(store);
    struct Case {
        std::string_view key;
        std::int32_t count;  // the table the game reads the key against
        std::int32_t stored, read;
        const char* said;  // the warning's end; null for none
    };
    const Case cases[] = {
        // The mission to continue: the first mission.
        {StoreKeys::CurrentMission, 5, 4, 4, nullptr},
        {StoreKeys::CurrentMission, 5, 5, 0, "; using 0"},
        {StoreKeys::CurrentMission, 5, -1, 0, "; using 0"},
        {StoreKeys::CurrentMission, 5, kMax, 0, "; using 0"},
        {StoreKeys::CurrentMission, 5, kMin, 0, "; using 0"},
        // The unlocked count, 0 to every mission won: below, the first mission is open; above, the
        // mission list writes it back as its last entry.
        {StoreKeys::Unlocked, 6, 5, 5, nullptr},
        {StoreKeys::Unlocked, 6, 0, 0, nullptr},
        {StoreKeys::Unlocked, 6, -3, 0, "; using 0"},
        {StoreKeys::Unlocked, 6, kMin, 0, "; using 0"},
        {StoreKeys::Unlocked, 6, 9, 9, "; read as it is"},
        {StoreKeys::Unlocked, 6, kMax, kMax, "; read as it is"},
        // The look: the character stays, the appearance screen wraps from it.
        {StoreKeys::SelectedTexture, 9, 8, 8, nullptr},
        {StoreKeys::SelectedTexture, 9, 12, 12, "; read as it is"},
        {StoreKeys::SelectedTexture, 9, -1, -1, "; read as it is"},
        {StoreKeys::SelectedTexture, 9, kMin, kMin, "; read as it is"},
        // The environment cycle wraps from it.
        {StoreKeys::EnvSelectedTexture, 3, 2, 2, nullptr},
        {StoreKeys::EnvSelectedTexture, 3, 3, 3, "; read as it is"},
        {StoreKeys::EnvSelectedTexture, 3, -7, -7, "; read as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        store->setInt(c.key, c.stored);
        const auto mark = Log::written();
        EXPECT_EQ(storedIndex(*store, c.key, c.count), c.read);
        const auto lines = Log::since(mark);
        if (!c.said) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, LogLevel::Warning);
            EXPECT_EQ(lines[0].text, "stored \"" + std::string(c.key) + "\" " + std::to_string(c.stored) +
                                         " is outside 0 to " + std::to_string(c.count - 1) + c.said);
        }
        // The stored value itself is left as it was: the next writer of the key mends it.
        EXPECT_EQ(store->getInt(c.key), c.stored);
        store->deleteKey(c.key);
        EXPECT_EQ(storedIndex(*store, c.key, c.count), 0) << "absent reads as 0";
    }
    // The readers' own forms of the guard.
    store->setInt(StoreKeys::CurrentMission, 7);
    EXPECT_EQ(storedMission(*store), 0);
    store->setInt(StoreKeys::CurrentMission, 2);
    EXPECT_EQ(storedMission(*store), 2);
    store->setInt(StoreKeys::SelectedTexture, 7);
    EXPECT_EQ(storedCharacter(*store, 1), 2);
    store->setInt(StoreKeys::SelectedTexture, 9);
    EXPECT_EQ(storedCharacter(*store, 1), 1) << "a look outside the nine keeps the character";
}

TEST_F(StoredIndex, ARowThatIsNoIntegerSetsTheFileAsideAndEveryKeyReadsAsAbsent) {
    const std::string_view keys[] = {StoreKeys::CurrentMission, StoreKeys::Unlocked,
                                     StoreKeys::SelectedTexture, StoreKeys::EnvSelectedTexture};
    const char* damaged[] = {"'three'", "2.5", "1099511627776", "x'00ff'"};
    for (const std::string_view key : keys) {
        for (const char* value : damaged) {
            SCOPED_TRACE(std::string(key) + " = " + value);
            fs::remove_all(dir);
            {
                auto store = open();
                ASSERT_TRUE(store);
                store->setInt(key, 2);
                store->setInt("Coins", 40);
                ASSERT_TRUE(store->close());
            }
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir / Store::fileName).c_str(), &db), SQLITE_OK);
            const std::string edit =
                "UPDATE store SET value = " + std::string(value) + " WHERE key = '" + std::string(key) + "'";
            EXPECT_EQ(sqlite3_exec(db, edit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);

            const auto mark = Log::written();
            auto store = open();
            ASSERT_TRUE(store);
            EXPECT_FALSE(store->hasKey(key));
            EXPECT_EQ(storedIndex(*store, key, 5), 0);
            EXPECT_EQ(store->getInt("Coins"), 0) << "the whole file is set aside, not one row";
            std::size_t warnings = 0;
            for (const LogLine& line : Log::since(mark)) warnings += line.level == LogLevel::Warning;
            EXPECT_EQ(warnings, 1u) << "the store's own warning, and none from the guard";
        }
    }
}

}  // namespace
