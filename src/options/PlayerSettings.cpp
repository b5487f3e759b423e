/*
 * Carries one engine's settings between the settings file and the systems that act on them. load
 * fills values_ without touching the engine, so the values take effect only once apply runs; set
 * stores and applies in one call. save writes values_ to the folder that load or use recorded.
 */
#include "options/PlayerSettings.h"

#include <system_error>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileSave.h"
#include "platform/render/Screen.h"

namespace cb {
namespace fs = std::filesystem;

PlayerSettings& PlayerSettings::of(const Engine& engine) {
    return engine.context<PlayerSettings>();
}

void PlayerSettings::load(const fs::path& folder, std::string* notice) {
    folder_ = folder;
    // Defaults go in first, so a missing, unreadable or refused file still leaves a complete set
    // of values.
    values_ = GameSettings{};
    const fs::path path = file();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::string text, why;
    if (!readWholeFile(path.string(), &text)) {
        why = "it cannot be read";
    } else if (GameSettings read; readSettings(std::move(text), &read, &why)) {
        values_ = std::move(read);
        return;
    }
    std::string said = "settings: " + path.string() + " was damaged (" + why + "); ";
    fs::path aside;
    std::string moveWhy;
    if (keepAside(path, &aside, &moveWhy))
        said += "kept it as " + aside.filename().string() + " and went back to the default settings";
    else
        said += "went back to the default settings, and " + moveWhy;
    if (notice) *notice = said;
}

bool PlayerSettings::save(std::string* error) {
    // With an empty folder_, file() would be the bare file name and the save would land in the
    // working directory.
    if (folder_.empty()) {
        if (error) *error = "no settings folder";
        return false;
    }
    return writeFileAtomically(file(), writeSettings(values_), error);
}

void PlayerSettings::set(Engine& engine, const GameSettings& values) {
    values_ = values;
    apply(engine);
}

void PlayerSettings::apply(Engine& engine) {
    if (AudioSystem* audio = AudioSystem::of(engine)) {
        audio->setGroupVolume(AudioGroup::Music, values_.musicVolume);
        audio->setGroupVolume(AudioGroup::Effects, values_.effectsVolume);
        // Muting needs both the player's setting and no override: a run that asks for sound
        // without focus keeps it even with the setting on.
        audio->setMuteWithoutFocus(values_.muteOnFocusLoss && !overrides_.soundWithoutFocus);
    }
    PlayerInput& input = PlayerInput::of(engine);
    input.setLook(values_.lookSensitivity, values_.invertY);
    if (input.remaps() != values_.bindings) input.setRemaps(values_.bindings);
    const DisplayMode display = values_.display();
    // askedDisplay_ records the mode from the settings even when the run's override is what gets
    // requested. A later volume change therefore compares equal and leaves the override's window
    // alone, while a real change of the display settings replaces it.
    if (!displayAsked_ || display != askedDisplay_) {
        const bool first = !displayAsked_;
        displayAsked_ = true;
        askedDisplay_ = display;
        Screen::of(engine).requestDisplay(first && overrides_.display ? overrides_.displayMode : display);
    }
}

}  // namespace cb
