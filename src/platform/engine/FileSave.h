#pragma once
// Files the game writes for itself (settings, replays) are written whole or not at all, and a file
// the game cannot use is kept for a look rather than overwritten.
#include <filesystem>
#include <string>
#include <string_view>

namespace cb {

// Writes `text` to `file` through a temporary file beside it: written out, flushed to the disk,
// renamed over the file, then the folder flushed so that the rename itself survives a power cut. The
// folder is made if missing. False with the reason in `error`; the old file is then as it was.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, std::string* error);

// Moves `file` to <file>.damaged-YYYYMMDD-HHMMSS (with -2, -3, ... when that is taken); false with the
// reason when it cannot be moved.
bool keepAside(const std::filesystem::path& file, std::filesystem::path* aside, std::string* error);

}  // namespace cb
