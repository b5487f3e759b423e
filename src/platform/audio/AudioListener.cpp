/*
 * Keeps the enabled listeners in a per-engine roster and the pause flag and volume in the engine's
 * context. The static getters and setters go straight to that context, so they need no listener in
 * the scene.
 */
#include "platform/audio/AudioListener.h"

#include "platform/render/Roster.h"

namespace cb {

namespace {
struct AudioSettings {
    bool paused = false;
    float volume = 1;
};
}  // namespace

void AudioListener::describe(Type<AudioListener>&) {}
void AudioListener::onEnable() {
    Roster<AudioListener>::add(this);
}
void AudioListener::onDisable() {
    Roster<AudioListener>::remove(this);
}

bool AudioListener::pause(const Engine& engine) {
    return engine.context<AudioSettings>().paused;
}
void AudioListener::setPause(const Engine& engine, bool paused) {
    engine.context<AudioSettings>().paused = paused;
}
float AudioListener::volume(const Engine& engine) {
    return engine.context<AudioSettings>().volume;
}
void AudioListener::setVolume(const Engine& engine, float volume) {
    // Out-of-range values are clamped: 1.5 is kept as 1.
    engine.context<AudioSettings>().volume = clamp01(volume);
}

AudioListener* AudioListener::active(const Engine& engine) {
    // An empty roster gives null, which callers must check for.
    const auto& list = Roster<AudioListener>::of(engine);
    return list.empty() ? nullptr : list.front();
}

}  // namespace cb
