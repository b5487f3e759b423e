#pragma once
// The settings in force on one engine (PlayerSettings::of(engine)) and the file they live in. The
// game reads them at start, applies them to the sound, the player's controls and the display, and
// the options screen changes and saves them. Headless runs and replays keep theirs in a folder of
// their own, so they never touch the player's file.
#include <filesystem>
#include <string>

#include "options/GameSettings.h"

namespace cb {

class Engine;

class PlayerSettings {
  public:
    static PlayerSettings& of(const Engine& engine);
    static constexpr const char* fileName = "settings.json";

    // Reads <folder>/settings.json. No file: the defaults, said nothing of. A file that cannot be read
    // or is refused: the defaults, the file kept aside under a new name, and `notice` says so (what the
    // player is told once: the next start finds no file). The folder is where save() writes.
    void load(const std::filesystem::path& folder, std::string* notice);
    // Takes these settings and this folder, reading nothing (a replay brings its own).
    void use(const std::filesystem::path& folder, const GameSettings& values) {
        folder_ = folder;
        values_ = values;
    }
    // Writes the settings in force to the file whole or not at all; false with the reason.
    bool save(std::string* error = nullptr);
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const { return folder_ / fileName; }

    const GameSettings& values() const { return values_; }
    // Takes new settings and applies them to the engine at once.
    void set(Engine& engine, const GameSettings& values);
    // Applies the settings in force: volumes, muting without focus, look, remaps, the display (only
    // when the display settings changed since the last ask: the window is not resized under the
    // player for a volume).
    void apply(Engine& engine);

    // What the command line says for this run alone, over the settings and never saved with them.
    struct RunOverrides {
        bool display = false;
        DisplayMode displayMode;
        bool soundWithoutFocus = false;
    };
    void setRunOverrides(const RunOverrides& o) { overrides_ = o; }

  private:
    GameSettings values_;
    std::filesystem::path folder_;
    RunOverrides overrides_;
    bool displayAsked_ = false;
    DisplayMode askedDisplay_;
};

}  // namespace cb
