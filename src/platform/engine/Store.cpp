#include "platform/engine/Store.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"

namespace cb {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours ("CBLK"), so another program's database is not mistaken for a store.
constexpr int applicationId = 0x43424C4B;
constexpr int schemaVersion = 1;
// The writer checkpoints once the log holds this many pages (about 4 MB), between commits.
constexpr int checkpointPages = 1000;
constexpr auto retryDelay = std::chrono::milliseconds(500);
constexpr int triesWhenClosing = 3;
constexpr std::size_t yieldEvery = 16;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return Stmt(stmt);
}

// Steps a statement that returns no rows and readies it for the next use.
int runOnce(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

std::string quoted(const fs::path& path) {
    return '"' + path.string() + '"';
}

enum class Opened { Ok, Damaged, Failed };

// What went wrong while reading a file: damage means the bytes are not a sound store of ours, anything
// else (busy, no permission, no memory) is a fault of the moment and must not cost the player the file.
Opened classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:
            return Opened::Damaged;
        case SQLITE_IOERR:
            return rc == SQLITE_IOERR_SHORT_READ ? Opened::Damaged : Opened::Failed;
        default:
            return Opened::Failed;
    }
}

// Reads one integer pragma; rc is left for classify() when it fails.
bool pragmaInt(sqlite3* db, const char* sql, int* value, int* rc) {
    Stmt stmt = prepare(db, sql);
    *rc = stmt ? sqlite3_step(stmt.get()) : sqlite3_errcode(db);
    if (*rc != SQLITE_ROW) return false;
    *value = sqlite3_column_int(stmt.get(), 0);
    return true;
}

// The one table of a store, as SQLite keeps its text in the file.
constexpr const char* kTableSql =
    "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

bool createSchema(sqlite3* db, std::string* why) {
    const std::string sql =
        "PRAGMA journal_mode=WAL;"
        "BEGIN;" +
        std::string(kTableSql) +
        ";"
        "PRAGMA application_id=" +
        std::to_string(applicationId) + ";PRAGMA user_version=" + std::to_string(schemaVersion) + ";COMMIT;";
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    *why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Opens the file and loads every value, telling a damaged file from one that cannot be opened now.
Opened openFile(const fs::path& file, Db* out, std::vector<std::pair<std::string, std::int32_t>>* values,
                std::string* why) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) {
        *why = "it is not a file";
        return Opened::Failed;
    }
    if (existed && fs::file_size(file, ec) == 0) {
        *why = "the file is empty";
        return Opened::Damaged;
    }

    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (openRc != SQLITE_OK) {
        *why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openRc);
        return Opened::Failed;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 2000);
    // A file that turns out damaged is moved aside with its log untouched, not checkpointed into.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        *why = "the file is read-only";
        return Opened::Failed;
    }

    if (!existed) {
        if (!createSchema(db.get(), why)) return Opened::Failed;
        *out = std::move(db);
        return Opened::Ok;
    }

    auto fault = [&](int rc) {
        *why = sqlite3_errmsg(db.get());
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) *why = "the file is in use by another program";
        return classify(rc);
    };
    int rc = SQLITE_OK;
    int id = 0;
    if (!pragmaInt(db.get(), "PRAGMA application_id", &id, &rc)) return fault(rc);
    if (id != applicationId) {
        *why = "it is not a store of this game";
        return Opened::Damaged;
    }
    {
        Stmt check = prepare(db.get(), "PRAGMA integrity_check(1)");
        rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(db.get());
        if (rc != SQLITE_ROW) return fault(rc);
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            *why = std::string("integrity check: ") + (verdict ? verdict : "no answer");
            return Opened::Damaged;
        }
    }
    int version = 0;
    if (!pragmaInt(db.get(), "PRAGMA user_version", &version, &rc)) return fault(rc);
    if (version != schemaVersion) {
        *why = "unknown store version " + std::to_string(version);
        return Opened::Damaged;
    }

    // Nothing but our table: a trigger, a view or a changed table would refuse or bend the writes.
    {
        Stmt schema = prepare(db.get(), "SELECT type, name, sql FROM sqlite_master");
        if (!schema) return fault(sqlite3_errcode(db.get()));
        int rows = 0;
        bool ours = true;
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            auto column = [&](int i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), i));
                return std::string_view(text ? text : "");
            };
            ++rows;
            ours = ours && column(0) == "table" && column(1) == "store" && column(2) == kTableSql;
        }
        if (rc != SQLITE_DONE) return fault(rc);
        if (rows != 1 || !ours) {
            *why = "its tables are not a store's";
            return Opened::Damaged;
        }
    }

    Stmt select = prepare(db.get(), "SELECT key, value FROM store");
    if (!select) return fault(sqlite3_errcode(db.get()));
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
        if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            *why = "a value is not a 32-bit integer";
            return Opened::Damaged;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        const int bytes = sqlite3_column_bytes(select.get(), 0);
        values->emplace_back(std::string(text, static_cast<std::size_t>(bytes)),
                             static_cast<std::int32_t>(value));
    }
    if (rc != SQLITE_DONE) return fault(rc);

    char* message = nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, &message) != SQLITE_OK) {
        *why = message ? message : sqlite3_errmsg(db.get());
        sqlite3_free(message);
        return Opened::Failed;
    }
    // A header that marks the file read-only would lose every save while the game reads on: a write
    // that is rolled back proves the file takes them.
    const std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version=" + std::to_string(schemaVersion);
    rc = sqlite3_exec(db.get(), probe.c_str(), nullptr, nullptr, nullptr);
    const std::string probeWhy = sqlite3_errmsg(db.get());
    if (!sqlite3_get_autocommit(db.get())) sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc == SQLITE_READONLY) {
        *why = "it does not take writes (" + probeWhy + ")";
        return Opened::Damaged;
    }
    if (rc != SQLITE_OK) {
        *why = probeWhy;
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Opened::Failed : classify(rc);
    }
    *out = std::move(db);
    return Opened::Ok;
}

fs::path withSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

// Moves the file and its sidecars to <file>.damaged-YYYYMMDD-HHMMSS[-n], keeping them together so the
// pair can still be opened for a look; a stale log left behind would be replayed into the new store.
bool moveAside(const fs::path& file, fs::path* aside, std::string* why) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp;
    std::error_code ec;
    *aside = base;
    for (int n = 2; fs::exists(*aside, ec) || fs::exists(withSuffix(*aside, "-wal"), ec); ++n) {
        *aside = base + "-" + std::to_string(n);
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path from = withSuffix(file, suffix);
        if (*suffix && !fs::exists(from, ec)) continue;
        fs::rename(from, withSuffix(*aside, suffix), ec);
        if (ec) {
            *why = "cannot move " + quoted(from) + " aside: " + ec.message();
            return false;
        }
    }
    return true;
}

// Refuses early, with the folder's name, rather than failing at the first save.
bool folderWritable(const fs::path& dir, std::string* why) {
    const fs::path probe = dir / ".progress-write-check";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) {
        *why = std::generic_category().message(errno);
        return false;
    }
    const bool wrote = std::fputc('x', f) != EOF;
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    fs::remove(probe, ec);
    if (!wrote || !closed) *why = "the disk refused a write";
    return wrote && closed;
}

}  // namespace

struct Store::Op {
    Change change;
    std::int32_t value;
    std::string key;
};

// Owns the connection once the store is open; only its thread touches SQLite from then on.
struct Store::Writer {
    Db db;
    Stmt begin, commit, rollback, upsert, erase, eraseAll;
    fs::path file;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable committed;
    // At most one op per key, after a DeleteAll if there is one: the frame side folds a rewrite of a
    // key into the op already waiting, so a burst of writes costs neither side more than its keys.
    std::vector<Op> queue;
    std::uint64_t queuedSeq = 0;
    // Bumped each time the writer takes the queue, which tells the frame side its indexes are stale.
    std::uint64_t generation = 0;
    bool idle = false;
    bool stopping = false;
    bool failing = false;
    std::uint64_t failures = 0;
    std::size_t lost = 0;
    std::vector<std::pair<LogLevel, std::string>> faults;
    std::atomic<bool> hasFaults{false};
    std::atomic<std::uint64_t> acked{0};

    int walPages = 0;
    std::thread thread;

    bool prepareAll(std::string* why);
    void run();
    bool apply(const std::vector<Op>& batch, std::string* why);
    void checkpointIfDue();
    void note(LogLevel level, std::string text) {
        faults.emplace_back(level, std::move(text));
        hasFaults.store(true, std::memory_order_release);
    }
};

bool Store::Writer::prepareAll(std::string* why) {
    sqlite3* c = db.get();
    begin = prepare(c, "BEGIN IMMEDIATE");
    commit = prepare(c, "COMMIT");
    rollback = prepare(c, "ROLLBACK");
    upsert =
        prepare(c, "INSERT INTO store(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    erase = prepare(c, "DELETE FROM store WHERE key = ?1");
    eraseAll = prepare(c, "DELETE FROM store");
    if (begin && commit && rollback && upsert && erase && eraseAll) return true;
    *why = sqlite3_errmsg(c);
    return false;
}

bool Store::Writer::apply(const std::vector<Op>& batch, std::string* why) {
    int rc = runOnce(begin.get());
    std::size_t done = 0;
    for (auto op = batch.begin(); rc == SQLITE_DONE && op != batch.end(); ++op) {
        // When the frame thread shares this core, a long batch would hold it for a whole time slice
        // (about a millisecond here); stepping aside now and then hands the core back at once.
        if (++done % yieldEvery == 0) std::this_thread::yield();
        switch (op->change) {
            case Change::Set:
                sqlite3_bind_text(upsert.get(), 1, op->key.data(), static_cast<int>(op->key.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int(upsert.get(), 2, op->value);
                rc = runOnce(upsert.get());
                break;
            case Change::Delete:
                sqlite3_bind_text(erase.get(), 1, op->key.data(), static_cast<int>(op->key.size()),
                                  SQLITE_STATIC);
                rc = runOnce(erase.get());
                break;
            case Change::DeleteAll:
                rc = runOnce(eraseAll.get());
                break;
        }
    }
    if (rc == SQLITE_DONE) rc = runOnce(commit.get());
    if (rc == SQLITE_DONE) return true;
    *why = sqlite3_errmsg(db.get());
    if (!sqlite3_get_autocommit(db.get())) runOnce(rollback.get());
    return false;
}

void Store::Writer::checkpointIfDue() {
    if (walPages < checkpointPages) return;
    // Passive: with the only connection here it copies the whole log, and the next commit starts it over.
    if (sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) ==
        SQLITE_OK) {
        walPages = 0;
    }
}

void Store::Writer::run() {
    // The two buffers trade places at every hand-over, so both start with room for a burst.
    std::vector<Op> batch;
    batch.reserve(256);
    int closingTries = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        if (batch.empty()) {
            idle = true;
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            idle = false;
        }
        if (batch.empty() && queue.empty()) break;
        ++generation;
        // Writes queued while the disk was refusing go after the batch that is being retried.
        if (batch.empty()) {
            batch.swap(queue);
        } else {
            batch.insert(batch.end(), std::make_move_iterator(queue.begin()),
                         std::make_move_iterator(queue.end()));
            queue.clear();
        }
        const std::uint64_t target = queuedSeq;
        lock.unlock();
        std::string why;
        const bool ok = apply(batch, &why);
        if (ok) {
            batch.clear();
            acked.store(target, std::memory_order_release);
            checkpointIfDue();
        }
        lock.lock();
        if (ok) {
            if (failing) note(LogLevel::Info, "store: saving progress to " + quoted(file) + " again");
            failing = false;
            committed.notify_all();
            continue;
        }
        ++failures;
        if (!failing)
            note(LogLevel::Error,
                 "store: cannot save progress to " + quoted(file) + ": " + why + "; retrying");
        failing = true;
        committed.notify_all();
        if (stopping && ++closingTries >= triesWhenClosing) {
            lost = batch.size();
            break;
        }
        wake.wait_for(lock, stopping ? retryDelay / 10 : retryDelay);
    }
}

std::unique_ptr<Store> Store::open(const fs::path& dataDir, std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<Store> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return fail("cannot create the data folder " + quoted(dataDir) + ": " + ec.message());
    if (!fs::is_directory(dataDir, ec))
        return fail("the data folder " + quoted(dataDir) + " is not a folder");
    std::string why;
    if (!folderWritable(dataDir, &why))
        return fail("cannot write in the data folder " + quoted(dataDir) + ": " + why);

    const fs::path file = dataDir / fileName;
    Db db;
    std::vector<std::pair<std::string, std::int32_t>> values;
    Opened opened = openFile(file, &db, &values, &why);
    if (opened == Opened::Damaged) {
        db.reset();
        values.clear();
        fs::path aside;
        std::string moveWhy;
        if (!moveAside(file, &aside, &moveWhy)) {
            return fail("the store " + quoted(file) + " is damaged (" + why + ") and " + moveWhy);
        }
        Log::warning("store: " + quoted(file) + " was damaged (" + why + "); kept it as " + quoted(aside) +
                     " and started an empty store");
        opened = openFile(file, &db, &values, &why);
    }
    if (opened != Opened::Ok) return fail("cannot open the store " + quoted(file) + ": " + why);

    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // FULL costs the writer a sync per commit, which the frame never sees, and keeps progress through a
    // power cut as well as a kill.
    char* message = nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, &message) != SQLITE_OK) {
        why = message ? message : sqlite3_errmsg(db.get());
        sqlite3_free(message);
        return fail("cannot open the store " + quoted(file) + ": " + why);
    }

    auto writer = std::make_unique<Writer>();
    writer->db = std::move(db);
    writer->file = file;
    if (!writer->prepareAll(&why)) return fail("cannot open the store " + quoted(file) + ": " + why);
    // The hook replaces SQLite's own checkpoint after commit: the writer checkpoints once the batch is
    // acknowledged instead.
    sqlite3_wal_hook(
        writer->db.get(),
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<Writer*>(self)->walPages = pages;
            return SQLITE_OK;
        },
        writer.get());

    std::unique_ptr<Store> store(new Store(file, std::move(writer)));
    store->values_.reserve(values.size());
    for (auto& [key, value] : values) store->values_.emplace(std::move(key), value);
    Writer* w = store->writer_.get();
    w->queue.reserve(256);
    w->thread = std::thread([w] { w->run(); });
    return store;
}

Store::Store(fs::path file, std::unique_ptr<Writer> writer)
    : file_(std::move(file)), writer_(std::move(writer)) {}

Store::~Store() {
    close();
}

bool Store::close() {
    if (closed_) return writer_->lost == 0;
    closed_ = true;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stopping = true;
    }
    writer_->wake.notify_one();
    writer_->thread.join();
    reportWriterFaults();
    if (writer_->lost > 0) {
        Log::error("store: " + std::to_string(writer_->lost) + " changes could not be saved to " +
                   quoted(file_));
    }
    return writer_->lost == 0;
}

std::int32_t Store::getInt(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

std::map<std::string, std::int32_t> Store::entries() const {
    return {values_.begin(), values_.end()};
}

bool Store::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Store::setInt(std::string_view key, std::int32_t value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    push(Change::Set, key, value);
}

void Store::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    push(Change::Delete, key, 0);
}

void Store::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    push(Change::DeleteAll, {}, 0);
}

void Store::push(Change change, std::string_view key, std::int32_t value) {
    if (closed_) {
        if (!warnedClosed_) {
            Log::error("store: written after it was closed; " +
                       (key.empty() ? std::string("the change") : std::string(key)) + " is not saved");
            warnedClosed_ = true;
        }
        return;
    }
    Writer& w = *writer_;
    bool wake = false;
    {
        std::lock_guard lock(w.mutex);
        if (w.generation != queuedGeneration_) {
            queuedAt_.clear();
            queuedGeneration_ = w.generation;
        }
        if (change == Change::DeleteAll) {
            w.queue.clear();
            queuedAt_.clear();
            w.queue.push_back(Op{change, 0, {}});
        } else if (const auto at = queuedAt_.find(key); at != queuedAt_.end()) {
            w.queue[at->second].change = change;
            w.queue[at->second].value = value;
        } else {
            queuedAt_.emplace(std::string(key), w.queue.size());
            w.queue.push_back(Op{change, value, std::string(key)});
        }
        w.queuedSeq = ++queued_;
        // A busy writer picks the queue up by itself; waking only an idle one keeps the syscall off the
        // frame during a burst.
        wake = w.idle;
        w.idle = false;
    }
    if (wake) w.wake.notify_one();
    reportWriterFaults();
}

bool Store::save() {
    if (closed_) return writer_->lost == 0;
    reportWriterFaults();
    const std::uint64_t target = queued_;
    std::unique_lock lock(writer_->mutex);
    const std::uint64_t failuresBefore = writer_->failures;
    writer_->committed.wait(lock,
                            [&] { return acknowledged() >= target || writer_->failures != failuresBefore; });
    lock.unlock();
    reportWriterFaults();
    return acknowledged() >= target;
}

std::uint64_t Store::acknowledged() const {
    return writer_->acked.load(std::memory_order_acquire);
}

void Store::reportWriterFaults() {
    if (!writer_->hasFaults.load(std::memory_order_acquire)) return;
    std::vector<std::pair<LogLevel, std::string>> faults;
    {
        std::lock_guard lock(writer_->mutex);
        faults.swap(writer_->faults);
        writer_->hasFaults.store(false, std::memory_order_relaxed);
    }
    for (const auto& [level, text] : faults) Log::write(level, text);
}

}  // namespace cb
