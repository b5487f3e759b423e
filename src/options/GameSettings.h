#pragma once
// The player's settings, kept apart from saved progress in <config folder>/settings.json and read and
// written through this record's field table, as every data file of the game is:
//
//   {"version": 1, "musicVolume": 0.8, "effectsVolume": 1, "lookSensitivity": 1, "invertY": false,
//    "bindings": [{"control": "Jump", "device": "KeyboardMouse", "key": "F"}],
//    "windowMode": "Windowed", "width": 1280, "height": 720, "vsync": true, "frameRateCap": 0,
//    "pauseOnFocusLoss": true, "muteOnFocusLoss": true, "hudScale": 1, "subtitles": false}
//
// A file that says anything else (a value out of range, an unknown key, another version) is refused
// whole; the game then plays on the defaults.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/character/PlayerInput.h"
#include "platform/render/Screen.h"

namespace cb {

struct GameSettings {
    static constexpr std::int32_t currentVersion = 1;

    std::int32_t version = currentVersion;
    float musicVolume = 0.8f;   // 0..1
    float effectsVolume = 1;    // 0..1
    float lookSensitivity = 1;  // 0.25..4, times the bindings' own
    bool invertY = false;
    // The keys the player moved off the defaults.
    std::vector<InputRemap> bindings;
    WindowMode windowMode = WindowMode::Windowed;
    std::int32_t width = 1280, height = 720;  // 320..16384 each
    bool vsync = true;
    std::int32_t frameRateCap = 0;  // 0 for none, else 20..1000
    bool pauseOnFocusLoss = true;
    bool muteOnFocusLoss = true;
    float hudScale = 1;  // 0.75..1.25: larger, the pieces in the corners meet
    bool subtitles = false;

    static void describe(Type<GameSettings>& t);
    void onRead(RecordRead& r);
    bool operator==(const GameSettings&) const = default;

    DisplayMode display() const;
};

// Reads a settings file's bytes; false with "/path: what" (or the JSON fault) when it cannot.
bool readSettings(std::string bytes, GameSettings* out, std::string* error);
std::string writeSettings(const GameSettings& settings);

}  // namespace cb
