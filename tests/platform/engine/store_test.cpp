/*
 * Checks that an integer key-value store kept in an SQLite file holds on to its values through
 * reopening, damaged files and killed processes. The fixture gives each test a folder of its own
 * and a mark in the log; a test opens a Store there, writes to it, then reopens it or reads
 * progress.db with SQLite directly. A write shows in memory at once and is queued for the disk:
 * save() waits for it, and acknowledged() catches up with queued(). The kill test builds on that,
 * with a child process reporting acknowledged values through a pipe and the parent checking them
 * after the kill.
 */
#include "platform/engine/Store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"

namespace cb {
namespace {
namespace fs = std::filesystem;

// Spelled out: g++ 12 warns falsely on a literal + std::to_string(n).
std::string numbered(std::string_view prefix, std::int64_t n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Written by size and not as a C string, because several bad files below contain zero bytes.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file with SQLite directly, as another program (or a tool looking at the file) would.
std::string sqliteAnswer(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    // The create flag lets the same helper make a new database, which the cases for another
    // program's file rely on.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        answer.clear();
        // Values are joined with | across columns and rows alike, so a count of 500 and a sum of
        // 374236 come back as 500|374236. A NULL adds an empty text. An SQL error is not reported:
        // the answer then holds just the rows that came before it.
        sqlite3_exec(
            db, sql,
            [](void* out, int columns, char** values, char**) {
                auto* text = static_cast<std::string*>(out);
                for (int i = 0; i < columns; ++i) {
                    if (!text->empty()) *text += '|';
                    *text += values[i] ? values[i] : "";
                }
                // Anything but 0 would make sqlite3_exec stop after this row.
                return 0;
            },
            &answer, nullptr);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed on both paths; closing
    // a null handle does nothing.
    sqlite3_close(db);
    return answer;
}

std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // A damaged file's -wal and -shm companions move with it under the same name, so they are
        // skipped to count each damaged database once.
        if (name.starts_with("progress.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        dir = fs::path(::testing::TempDir()) /
              ("store-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Lines logged before this point belong to earlier tests and stay out of
        // warningsSinceMark().
        mark = Log::written();
    }
    void TearDown() override {
        fs::remove_all(dir);
        Log::setEcho(true);
    }

    std::unique_ptr<Store> open(const fs::path& at) {
        std::string error;
        auto store = Store::open(at, &error);
        // Does not end the test by itself, so callers assert on the returned pointer before using
        // it.
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    std::unique_ptr<Store> open() { return open(dir); }

    std::vector<std::string> warningsSinceMark() const {
        std::vector<std::string> found;
        for (const LogLine& line : Log::since(mark)) {
            // Takes in every level except Info, so errors are found here too.
            if (line.level != LogLevel::Info) found.push_back(line.text);
        }
        return found;
    }

    fs::path dir;
    std::size_t mark = 0;
};

TEST_F(StoreTest, ValuesReadBackAndSurviveReopening) {
    // The keys try what could go wrong on the way to SQL: an empty key, quotes, text outside
    // ASCII, great length. The key with a zero byte is 10 bytes long and must stay apart from
    // plain "nul", which it would become if it were cut at the zero.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"coins", 1250},
        {"negative", -42},
        {"lowest", std::numeric_limits<std::int32_t>::min()},
        {"highest", std::numeric_limits<std::int32_t>::max()},
        {"zero but present", 0},
        {"", 7},
        {"key'); DROP TABLE store; --", 9},
        {"niveau/ünïcode/уровень", -1},
        {std::string(2000, 'k'), 5},
        {std::string("nul\0inside", 10), 11},
        {"nul", 12},
    };
    {
        auto store = open();
        ASSERT_TRUE(store);
        // An unset key reads as 0, so hasKey is what tells it from a key stored with the value 0.
        EXPECT_EQ(store->getInt("never set"), 0);
        EXPECT_FALSE(store->hasKey("never set"));
        // Written over with 1250 in the loop below, so the size check after reopening also shows
        // that a second write to a key replaces the first.
        store->setInt("coins", 3);
        for (const auto& [key, value] : cases) store->setInt(key, value);
        for (const auto& [key, value] : cases) {
            EXPECT_EQ(store->getInt(key), value) << key;
            EXPECT_TRUE(store->hasKey(key)) << key;
        }
    }
    // The first store went out of scope without a save(), so its destructor must have put the
    // queued writes on disk.
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->size(), cases.size());
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(store->getInt(key), value) << key;
        EXPECT_TRUE(store->hasKey(key)) << key;
    }
    EXPECT_EQ(store->getInt("never set"), 0);
    EXPECT_FALSE(store->hasKey("never set"));
    EXPECT_TRUE(warningsSinceMark().empty()) << warningsSinceMark().front();
    EXPECT_TRUE(asideFiles(dir).empty());
}

TEST_F(StoreTest, DeletesSurviveReopening) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setInt("c", 3);
        store->deleteKey("b");
        store->deleteKey("never set");
        // Queued one after another: the last write to a key wins on disk too.
        store->setInt("e", 1);
        store->deleteKey("e");
        store->setInt("e", 2);
        store->setInt("f", 1);
        store->deleteKey("f");
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_EQ(store->getInt("b"), 0);
    }
    {
        auto store = open();
        ASSERT_TRUE(store);
        // The three left are a, c and e: b and f were deleted, and e was set again after its
        // delete.
        EXPECT_EQ(store->size(), 3u);
        EXPECT_EQ(store->getInt("a"), 1);
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_EQ(store->getInt("c"), 3);
        EXPECT_EQ(store->getInt("e"), 2);
        EXPECT_FALSE(store->hasKey("f"));
        // The write of d follows in the same queue, so the order must hold on disk too: were the
        // clearing done last, d would be lost.
        store->deleteAll();
        EXPECT_EQ(store->size(), 0u);
        store->setInt("d", 4);
    }
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->size(), 1u);
    EXPECT_EQ(store->getInt("d"), 4);
    EXPECT_FALSE(store->hasKey("a"));
}

TEST_F(StoreTest, SaveReturnsOnceEveryWriteIsOnDisk) {
    auto store = open();
    ASSERT_TRUE(store);
    std::int64_t sum = 0;
    for (int i = 0; i < 500; ++i) {
        store->setInt(numbered("k", i), i * 3);
        sum += i * 3;
    }
    store->setInt("k7", 7);
    // k7 held 7 * 3 = 21 and now holds 7, so the sum drops by 14, from 374250 to 374236.
    sum += 7 - 21;
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->acknowledged(), store->queued());
    // Another connection, while the store is still open, sees every write.
    EXPECT_EQ(sqliteAnswer(store->file(), "SELECT count(*), sum(value) FROM store"), numbered("500|", sum));
    EXPECT_EQ(sqliteAnswer(store->file(), "SELECT value FROM store WHERE key = 'k7'"), "7");
}

// SQLite's own checkpoint is off, so the writer has to keep the log from growing without end.
TEST_F(StoreTest, CloseCommitsEverythingAndLaterWritesStayInMemoryWithOneError) {
    auto store = open();
    ASSERT_TRUE(store);
    for (int i = 0; i < 50; ++i) store->setInt(numbered("k", i), i);
    EXPECT_TRUE(store->close());
    EXPECT_TRUE(store->close()) << "a second close has nothing more to do";
    store->setInt("late", 1);
    store->setInt("later", 2);
    EXPECT_EQ(store->getInt("late"), 1);
    // Two writes came after the close, but just the first is reported, so a game that keeps on
    // writing does not fill the log.
    EXPECT_EQ(warningsSinceMark(),
              (std::vector<std::string>{"store: written after it was closed; late is not saved"}));
    // The old store is gone before the new one opens; assigning alone would open the second while
    // the first still existed.
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("k49"), 49);
    EXPECT_FALSE(store->hasKey("late"));
}

TEST_F(StoreTest, WriterKeepsTheLogBounded) {
    auto store = open();
    ASSERT_TRUE(store);
    for (int i = 1; i <= 1600; ++i) {
        store->setInt("moves", i);
        // Saving inside the loop makes each write a commit of its own. Without it the writes could
        // be gathered into a few commits and the log would stay small for the wrong reason.
        ASSERT_TRUE(store->save());
    }
    // A page per commit: 1,600 commits leave 6.6 MB of log if nothing checkpoints, 4 MB at most if it does.
    EXPECT_LT(fs::file_size(dir / "progress.db-wal"), 5u << 20);
}

struct BadFile {
    const char* name;
    // Returns the contents for progress.db, and may use the scratch folder to build a real
    // database first.
    std::function<std::string(const fs::path& scratch)> bytes;
    std::string log;  // sidecar left beside it, which must move along
};

TEST_F(StoreTest, BadFilesAreKeptAsideAndPlayGoesOnEmpty) {
    // A fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    auto garbage = [&rng](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        return bytes;
    };
    auto otherProgram = [](const char* sql) {
        return [sql](const fs::path& scratch) {
            const fs::path file = scratch / "other.db";
            // The helper closes the database before returning, so the bytes read next are the
            // finished file.
            sqliteAnswer(file, sql);
            return readBytes(file);
        };
    };
    const std::vector<BadFile> cases = {
        {"empty", [](const fs::path&) { return std::string(); }, ""},
        {"zeros", [](const fs::path&) { return std::string(8192, '\0'); }, std::string(4096, '\0')},
        {"garbage", [&](const fs::path&) { return garbage(5000); }, garbage(3000)},
        {"sqlite header then garbage",
         [&](const fs::path&) { return std::string("SQLite format 3", 16) + garbage(8000); }, ""},
        {"truncated store",
         [this](const fs::path& scratch) {
             {
                 auto store = open(scratch);
                 // Enough keys to spread the store over many pages, so that cutting it loses real
                 // data. The inner scope closes the store before its bytes are read.
                 for (int i = 0; i < 3000; ++i) store->setInt(numbered("level/", i), i);
             }
             const std::string whole = readBytes(scratch / "progress.db");
             // The extra 100 bytes put the cut inside a page: half of an 81920-byte file is 40960,
             // a whole number of 4096-byte pages, and 41060 is not.
             return whole.substr(0, whole.size() / 2 + 100);
         },
         ""},
        {"another program's database",
         otherProgram("CREATE TABLE scores(name TEXT, points REAL); INSERT INTO scores VALUES('ana', 1.5);"),
         ""},
        {"another program's table named store",
         otherProgram("PRAGMA user_version=1; CREATE TABLE store(key TEXT PRIMARY KEY, value INTEGER);"
                      "INSERT INTO store VALUES('x', 1);"),
         ""},
        // Stores of ours that read well but would refuse every save, found by fuzzing the open path.
        {"a header that marks the file read-only",
         [this](const fs::path& scratch) {
             // The store is a temporary, closed at the end of this statement, so the value is in
             // the file when it is read below.
             open(scratch)->setInt("x", 1);
             std::string bytes = readBytes(scratch / "progress.db");
             bytes[18] = static_cast<char>(254);  // the format's write version: above 2, read-only
             return bytes;
         },
         ""},
        {"a store with a trigger that refuses writes",
         [this](const fs::path& scratch) {
             open(scratch)->setInt("x", 1);
             // The trigger is added to a store that is otherwise in order, so reading it shows
             // nothing wrong and only an attempt to insert does.
             sqliteAnswer(scratch / "progress.db",
                          "CREATE TRIGGER no BEFORE INSERT ON store BEGIN SELECT RAISE(ABORT, 'no'); END;");
             return readBytes(scratch / "progress.db");
         },
         ""},
    };

    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const fs::path data = dir / bad.name;
        const fs::path scratch = dir / (std::string(bad.name) + " scratch");
        fs::create_directories(data);
        fs::create_directories(scratch);
        const std::string original = bad.bytes(scratch);
        const fs::path file = data / "progress.db";
        writeBytes(file, original);
        // The log has to be in place before the store opens, as SQLite would try to use it
        // together with the database.
        if (!bad.log.empty()) writeBytes(data / "progress.db-wal", bad.log);
        // Building the bytes may itself have opened stores, so the mark moves here and counts only
        // what opening the bad file logs.
        mark = Log::written();

        {
            auto store = open(data);
            ASSERT_TRUE(store);
            EXPECT_EQ(store->size(), 0u);
            // Several of the originals hold x, and none of their contents may show through in the
            // new store.
            EXPECT_FALSE(store->hasKey("x"));
            store->setInt("after", 5);
        }
        const std::vector<fs::path> aside = asideFiles(data);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), original);
        if (!bad.log.empty()) {
            EXPECT_EQ(readBytes(fs::path(aside[0].string() + "-wal")), bad.log);
        }
        const std::vector<std::string> warnings = warningsSinceMark();
        // A single warning has to name both the bad file and the place it was moved to, so that a
        // player can find it.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];

        auto store = open(data);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->size(), 1u);
        EXPECT_EQ(store->getInt("after"), 5);
        // Still the one warning: the new file is a good store, and opening it moves nothing aside.
        EXPECT_EQ(warningsSinceMark().size(), 1u);
    }
}

TEST_F(StoreTest, EachDamagedFileGetsItsOwnNameAside) {
    for (const char* bytes : {"first bad file", "second bad file", "third bad file"}) {
        writeBytes(dir / "progress.db", bytes);
        // The store closes at once, and the next round writes bad bytes over the good file it
        // left.
        ASSERT_TRUE(open());
    }
    std::vector<std::string> kept;
    for (const fs::path& path : asideFiles(dir)) kept.push_back(readBytes(path));
    // A directory is listed in no fixed order, so the contents are sorted before they are
    // compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first bad file", "second bad file", "third bad file"}));
}

TEST_F(StoreTest, UnusableDataFolderIsAClearError) {
    writeBytes(dir / "plain file", "not a folder");
    fs::create_directories(dir / "store is a folder" / "progress.db");
    // In turn: a folder that cannot be made because its parent is a file, a data path that is
    // itself a file, and a folder where the database file should be.
    const std::vector<std::pair<fs::path, fs::path>> cases = {
        // {data folder, the path the message must name}
        {dir / "plain file" / "data", dir / "plain file" / "data"},
        {dir / "plain file", dir / "plain file"},
        {dir / "store is a folder", dir / "store is a folder" / "progress.db"},
    };
    for (const auto& [data, named] : cases) {
        SCOPED_TRACE(data.string());
        std::string error;
        EXPECT_EQ(Store::open(data, &error), nullptr);
        EXPECT_NE(error.find(named.string()), std::string::npos) << error;
    }
    EXPECT_EQ(readBytes(dir / "plain file"), "not a folder");
}

// Sent through the pipe as raw bytes. Both ends are the same program after a fork, so the layout
// agrees.
struct Acked {
    std::int32_t index;
    std::int32_t value;
};

// Every round writes the same keys with values of its own, so the file stays the same size however
// many rounds run, and a value tells which round wrote it.
std::string burstKey(int index) {
    return numbered("burst/", index);
}
constexpr const char* kCounterKey = "burst/counter";
std::int32_t burstValue(int round, int index) {
    // Round 3, index 42 gives -300042, from which the check takes 42 as the remainder by 100000
    // and 3 as the quotient. Indexes must stay below 100000, and 32 bits hold rounds up to 21474.
    return -(round * 100000 + index);
}

// The child's side: writes a burst and tells the parent each value once the store says it is on disk.
[[noreturn]] void writeBurst(const fs::path& dir, int round, int burst, int fd) {
    std::string error;
    auto store = Store::open(dir, &error);
    if (!store) _exit(3);
    std::vector<std::pair<std::uint64_t, Acked>> waiting;
    std::size_t told = 0;
    auto tell = [&] {
        // Queue numbers rise along the list, so the loop can stop at the first one not yet on
        // disk.
        for (; told < waiting.size() && waiting[told].first <= store->acknowledged(); ++told) {
            // A write this small goes into a pipe whole or not at all, so a kill cannot leave half
            // a record for the parent.
            if (write(fd, &waiting[told].second, sizeof(Acked)) != static_cast<ssize_t>(sizeof(Acked)))
                _exit(4);
        }
    };
    // Groups of writes keep the writer busy with sizeable batches; the child tells as soon as it can,
    // so an acknowledgement that ran ahead of its commit would be caught by the kill.
    constexpr int group = 100;
    for (int first = 0; first < burst; first += group) {
        for (int i = first; i < first + group && i < burst; ++i) {
            store->setInt(burstKey(i), burstValue(round, i));
            store->setInt(kCounterKey, round * 100000 + i + 1);
            // The queue number is read after both writes, so its acknowledgement covers the
            // counter as well as the value.
            waiting.push_back({store->queued(), {i, burstValue(round, i)}});
        }
        // True for the groups starting at 300, 700 and 1100. The other groups wait for the writer
        // to commit without being asked, so both ways to the disk are tried.
        if ((first / group) % 4 == 3 && !store->save()) _exit(5);
        while (told < waiting.size()) {
            tell();
            std::this_thread::yield();
        }
    }
    // Leaves without running destructors or the exit handlers of the test program copied by the
    // fork. Codes 3, 4 and 5 above tell the parent which step failed.
    _exit(0);
}

// Kill trials: CELLBLOCK_KILL_TRIALS rounds (100 unless set; scripts/kill-trials runs 1000).
int killTrials() {
    const char* env = std::getenv("CELLBLOCK_KILL_TRIALS");
    const int n = env ? std::atoi(env) : 0;
    // Text that is not a number comes out of atoi as 0, so it falls back to 100 like a missing,
    // zero or negative setting.
    return n > 0 ? n : 100;
}

// SIGKILL at a random point: most rounds after a random number of acknowledged writes (plus a random
// pause), every fourth at a random moment after the child starts, which may fall in the store's
// opening, the log's recovery or the first commit. Reopened each time: the file passes SQLite's
// integrity check, opens without a word, holds every acknowledged value, and holds no value that no
// round wrote.
TEST_F(StoreTest, KillDuringABurstLosesNoAcknowledgedWrite) {
    const int rounds = killTrials();
    constexpr int burst = 1200;
    std::mt19937 rng(20240611);
    std::size_t acknowledgedTotal = 0;
    ASSERT_TRUE(open());  // the file exists before the first kill, as it does in play
    std::vector<Acked> acked;
    acked.reserve(burst);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(numbered("round ", round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent has no store open at this point, as those of earlier rounds have gone out of
        // scope. An SQLite connection must not be carried across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeBurst(dir, round, burst, fds[1]);
        }
        // While the parent held this end open, its read would wait forever after the child's death
        // instead of reporting the end of the pipe.
        close(fds[1]);

        const bool byTime = round % 4 == 3;
        // Below the burst size, so the kill is due before the last value has been told.
        const std::size_t killAfter = std::uniform_int_distribution<std::size_t>(1, burst - 1)(rng);
        const auto pause =
            std::chrono::microseconds(byTime      ? std::uniform_int_distribution<int>(0, 4000)(rng)
                                      : round % 2 ? std::uniform_int_distribution<int>(0, 300)(rng)
                                                  : 0);
        acked.clear();
        bool killed = false;
        if (byTime) {
            std::this_thread::sleep_for(pause);
            kill(child, SIGKILL);
            killed = true;
        }
        for (;;) {
            Acked buffer[256];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            // Reading goes on after the kill until the pipe is empty: whatever the child had
            // already told was acknowledged and has to be found in the file.
            if (got <= 0) break;
            ASSERT_EQ(got % static_cast<ssize_t>(sizeof(Acked)), 0);
            acked.insert(acked.end(), buffer, buffer + got / static_cast<ssize_t>(sizeof(Acked)));
            if (!killed && acked.size() >= killAfter) {
                std::this_thread::sleep_for(pause);
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An exit with 0 is accepted because the child may finish its burst just before the signal
        // reaches it.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        ASSERT_TRUE(killed) << "the child stopped after " << acked.size() << " acknowledged writes";
        acknowledgedTotal += acked.size();

        ASSERT_EQ(sqliteAnswer(dir / "progress.db", "PRAGMA integrity_check"), "ok");
        mark = Log::written();
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(warningsSinceMark().empty());
        for (const Acked& a : acked) ASSERT_EQ(store->getInt(burstKey(a.index)), a.value) << a.index;
        if (!acked.empty()) {
            // Counters of earlier rounds end at (round - 1) * 100000 + 1200 at most, so reaching
            // this value shows that the counter came from this round.
            EXPECT_GE(store->getInt(kCounterKey), round * 100000 + 1);
        }
        // Writes not yet acknowledged may or may not have landed, but only as some round wrote them.
        for (int i = 0; i < burst; ++i) {
            if (!store->hasKey(burstKey(i))) continue;
            const std::int32_t v = store->getInt(burstKey(i));
            // For i = 42 the value -300042 passes once round is 3 or more. A mixed-up or torn
            // value would give another index or a round that has not run yet.
            ASSERT_TRUE(v <= 0 && -v % 100000 == i && -v / 100000 <= round) << i << " holds " << v;
        }
    }
    RecordProperty("rounds", rounds);
    RecordProperty("acknowledged", static_cast<int>(acknowledgedTotal));
    std::printf("kill trials: %d rounds, %zu acknowledged writes found after the kills\n", rounds,
                acknowledgedTotal);
}

}  // namespace
}  // namespace cb
