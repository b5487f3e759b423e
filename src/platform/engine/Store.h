#pragma once
// Saved progress: 32-bit integers by string key, kept in one SQLite file in the data folder.
// Reads come from memory; writes go to memory at once and to disk on a writer thread, so the frame
// never waits on the disk. Use a Store from one thread (the game's).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cb {

class Store {
  public:
    // Opens (or creates) <dataDir>/progress.db, creating the folder if needed. A file that is not a
    // sound store of ours is kept aside under a new name, reported once, and the store starts empty.
    // Returns nullptr with a message in *error when the folder cannot be written or the file opened.
    static std::unique_ptr<Store> open(const std::filesystem::path& dataDir, std::string* error);
    static constexpr const char* fileName = "progress.db";

    // Drains and commits every write still queued (close()).
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Absent keys read as 0.
    std::int32_t getInt(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    std::size_t size() const { return values_.size(); }
    // Every stored value, in key order.
    std::map<std::string, std::int32_t> entries() const;

    void setInt(std::string_view key, std::int32_t value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Save now: returns once every earlier write is committed to disk. False if the disk refused it
    // (the writer keeps retrying; the fault is in the log).
    bool save();

    // Commits every write still queued, retrying a refusing disk a few times, and stops the writer.
    // False when some writes never reached the disk (said in the log). The store still reads after
    // it; later writes stay in memory only, with one error.
    bool close();

    // Writes are numbered from 1 as they are handed to the writer; writes that change nothing get no
    // number. Every write numbered up to acknowledged() is on disk.
    std::uint64_t queued() const { return queued_; }
    std::uint64_t acknowledged() const;

    const std::filesystem::path& file() const { return file_; }

  private:
    enum class Change : std::uint8_t { Set, Delete, DeleteAll };
    struct Op;
    struct Writer;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    Store(std::filesystem::path file, std::unique_ptr<Writer> writer);
    void push(Change change, std::string_view key, std::int32_t value);
    void reportWriterFaults();

    std::filesystem::path file_;
    std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>> values_;
    std::uint64_t queued_ = 0;
    // Where each key's op waits in the writer's queue, valid while the writer's generation matches.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> queuedAt_;
    std::uint64_t queuedGeneration_ = 0;
    std::unique_ptr<Writer> writer_;
    bool closed_ = false;
    bool warnedClosed_ = false;
};

}  // namespace cb
