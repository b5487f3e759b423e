// How long a store write holds up the frame, worst case included, beside plain SQLite committing each
// write itself. Each run makes 10,000 writes; the counters are per call on the calling thread.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Store.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int writes = 10000;

fs::path freshDir(const char* name) {
    fs::path dir =
        fs::temp_directory_path() / (std::string("cellblock-bench-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A few hundred progress counters written over and over, as a game in play does.
std::vector<std::string> progressKeys() {
    std::vector<std::string> keys;
    for (int level = 0; level < 100; ++level) {
        for (const char* field : {"stars", "best_time", "attempts"}) {
            keys.push_back(std::string("level_") + std::to_string(level) + "_" + field);
        }
    }
    return keys;
}

struct CallTimes {
    std::vector<double> us;

    template <typename Call>
    void time(Call&& call) {
        const auto start = Clock::now();
        call();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    void report(benchmark::State& state) {
        if (us.empty()) return;
        std::vector<double> sorted = us;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double t : sorted) sum += t;
        state.counters["max_us"] = sorted.back();
        state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
        state.counters["mean_us"] = sum / static_cast<double>(sorted.size());
        state.counters["writes"] = static_cast<double>(sorted.size());
    }
};

void BM_StoreSetInt(benchmark::State& state) {
    const fs::path dir = freshDir("store");
    std::string error;
    auto store = cb::Store::open(dir, &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> keys = progressKeys();
    CallTimes times;
    std::int32_t value = 0;
    double drainMs = 0;
    for (auto _ : state) {
        for (int i = 0; i < writes; ++i) {
            const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
            ++value;
            times.time([&] { store->setInt(key, value); });
        }
        // Off the frame path, but shows how far behind the writer ran.
        const auto start = Clock::now();
        store->save();
        drainMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    times.report(state);
    state.counters["save_after_ms"] = drainMs;
    store.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreSetInt)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same calls into a plain map with no store behind it: whatever max this shows is the machine's own
// noise (preemption, interrupts), to be read against the store's figures.
void BM_MapWriteOnly(benchmark::State& state) {
    const std::vector<std::string> keys = progressKeys();
    std::unordered_map<std::string, std::int32_t> values;
    CallTimes times;
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < writes; ++i) {
            const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
            ++value;
            times.time([&] {
                values[key] = value;
                benchmark::DoNotOptimize(values);
            });
        }
    }
    times.report(state);
}
BENCHMARK(BM_MapWriteOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every write its own autocommit transaction in WAL, with SQLite's own checkpoints, on the calling thread.
void BM_PlainSqliteCommit(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    state.SetLabel(full ? "synchronous=FULL" : "synchronous=NORMAL");
    const fs::path dir = freshDir("plain");
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "plain.db").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const std::string setup =
        std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + (full ? "FULL" : "NORMAL") +
        "; CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO store(key, value) VALUES(?1, ?2)", -1, &insert, nullptr);
    const std::vector<std::string> keys = progressKeys();
    CallTimes times;
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < writes; ++i) {
            const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
            ++value;
            times.time([&] {
                sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(insert, 2, value);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            });
        }
    }
    times.report(state);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    fs::remove_all(dir);
}
BENCHMARK(BM_PlainSqliteCommit)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("full")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
