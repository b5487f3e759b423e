/*
 * Ties the settings record to its JSON form and checks it. readSettings() parses bytes through the
 * field table, onRead() judges the values, and display() hands the window-related ones on as a
 * DisplayMode.
 */
#include "options/GameSettings.h"

#include <sstream>

#include "platform/engine/AssetFile.h"

namespace cb {

namespace {
std::string shown(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

void GameSettings::describe(Type<GameSettings>& t) {
    t.required("version", &GameSettings::version)
        .field("musicVolume", &GameSettings::musicVolume)
        .field("effectsVolume", &GameSettings::effectsVolume)
        .field("lookSensitivity", &GameSettings::lookSensitivity)
        .field("invertY", &GameSettings::invertY)
        .field("bindings", &GameSettings::bindings)
        .field("windowMode", &GameSettings::windowMode)
        .field("width", &GameSettings::width)
        .field("height", &GameSettings::height)
        .field("vsync", &GameSettings::vsync)
        .field("frameRateCap", &GameSettings::frameRateCap)
        .field("pauseOnFocusLoss", &GameSettings::pauseOnFocusLoss)
        .field("muteOnFocusLoss", &GameSettings::muteOnFocusLoss)
        .field("hudScale", &GameSettings::hudScale)
        .field("subtitles", &GameSettings::subtitles);
}

void GameSettings::onRead(RecordRead& r) {
    // Both bounds are allowed, and a NaN is refused because neither comparison holds for it. Once
    // the read has failed, later checks are skipped, so the first fault is the one reported.
    auto within = [&](const char* key, double v, double lo, double hi) {
        if (r.failed() || (v >= lo && v <= hi)) return;
        r.fail(key, shown(v) + " is outside " + shown(lo) + ".." + shown(hi));
    };
    // The version is checked first, so a file of another version is reported as such and not as a
    // value out of range.
    if (version != currentVersion) {
        r.fail("version", "settings of version " + std::to_string(version) + "; this build reads version " +
                              std::to_string(currentVersion));
        return;
    }
    within("musicVolume", musicVolume, 0, 1);
    within("effectsVolume", effectsVolume, 0, 1);
    within("lookSensitivity", lookSensitivity, 0.25, 4);
    within("width", width, 320, 16384);
    within("height", height, 320, 16384);
    // 0 stands outside the range because it means no cap; 10 is refused, 20 passes.
    if (frameRateCap != 0) within("frameRateCap", frameRateCap, 20, 1000);
    within("hudScale", hudScale, 0.75, 1.25);
    // Each entry is compared with the earlier ones, so the error names the later of a pair: if
    // entries 0 and 2 clash, it points at bindings/2.
    for (std::size_t i = 0; i < bindings.size() && !r.failed(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (bindings[j].control == bindings[i].control && bindings[j].device == bindings[i].device) {
                r.fail("bindings/" + std::to_string(i),
                       "a second key for " + bindings[i].control + " on the same device");
                break;
            }
        }
    }
}

DisplayMode GameSettings::display() const {
    DisplayMode d;
    d.window = windowMode;
    d.size = {width, height};
    d.vsync = vsync;
    d.frameRateCap = frameRateCap;
    return d;
}

bool readSettings(std::string bytes, GameSettings* out, std::string* error) {
    // The record is read into an object of its own and moved out only on success, so a refused
    // file leaves *out as it was.
    std::shared_ptr<GameSettings> read = readAssetFile<GameSettings>(std::move(bytes), error);
    if (!read) return false;
    *out = std::move(*read);
    return true;
}

std::string writeSettings(const GameSettings& settings) {
    return writeAssetFile(settings);
}

}  // namespace cb
