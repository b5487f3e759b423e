#include "platform/audio/AudioListener.h"

#include "platform/render/Roster.h"

namespace cb {

namespace {
bool gPaused = false;
float gVolume = 1;
}  // namespace

void AudioListener::describe(Type<AudioListener>&) {}
void AudioListener::onEnable() {
    Roster<AudioListener>::add(this);
}
void AudioListener::onDisable() {
    Roster<AudioListener>::remove(this);
}

bool AudioListener::pause() {
    return gPaused;
}
void AudioListener::setPause(bool paused) {
    gPaused = paused;
}
float AudioListener::volume() {
    return gVolume;
}
void AudioListener::setVolume(float volume) {
    gVolume = clamp01(volume);
}

AudioListener* AudioListener::active() {
    if (!Engine::exists()) return nullptr;
    const auto& list = Roster<AudioListener>::of(Engine::current());
    return list.empty() ? nullptr : list.front();
}

}  // namespace cb
