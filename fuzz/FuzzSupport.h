#pragma once
// What every fuzz target shares: a quiet log, the game's types and loaders registered, an engine whose
// assets and templates are the repository's own, and a scratch folder for loaders that read files.
// Built two ways (see CMakeLists.txt): with libFuzzer, and as a replay of saved inputs in the tests.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FixtureTypes.h"
#include "app/Types.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"

namespace cbfuzz {

inline cb::Engine& engine() {
    static cb::Engine* e = [] {
        cb::Log::setEcho(false);
        cb::Log::setCapacity(1000);
        cb::registerAllTypes();
        cb::registerFixtureTypes();   // a component of every field kind, for the test scenes among the seeds
        auto* made = new cb::Engine;  // lives as long as the process, as the fuzzer does
        made->assets().setRoot(CELLBLOCK_ASSET_DIR);
        cb::setTemplateFolder(*made, CELLBLOCK_ASSET_DIR "/templates");
        return made;
    }();
    return *e;
}

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process, in memory when the system has /dev/shm.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("cellblock-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace cbfuzz
