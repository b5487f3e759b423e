/*
 * Turns a component's settings into voices of the engine's AudioSystem. The id of its own clip's
 * voice stays in voice_, with 0 for none, and stop, pause and time work through that id. One-shots
 * are started without keeping their ids, so disabling reaches them through stopSource, which
 * matches voices by their source.
 */
#include "platform/audio/AudioSource.h"

namespace cb {

void AudioSource::describe(Type<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("group", &AudioSource::group)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unPause);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    // True takes the one-shots too. A second run from onDestroy finds nothing left to stop.
    if (AudioSystem* a = AudioSystem::of(engine())) a->stopSource(this, true);
    voice_ = 0;
}

void AudioSource::onDestroy() {
    onDisable();
}

// The old voice stops before the clip is checked, so playing with no clip leaves silence. The
// settings are copied into the voice, so changing a field later counts from the next play.
void AudioSource::play() {
    AudioSystem* a = AudioSystem::of(engine());
    if (!a || !isActiveAndEnabled()) return;
    if (voice_) a->stop(voice_);
    voice_ = 0;
    paused_ = false;
    if (!clip) return;
    AudioSystem::Play p;
    p.clip = clip.ptr;
    p.source = this;
    p.volume = mute ? 0 : volume;
    p.pitch = pitch;
    p.spatialBlend = spatialBlend;
    p.loop = loop;
    p.group = group;
    voice_ = a->start(p);
}

void AudioSource::stop() {
    if (AudioSystem* a = AudioSystem::of(engine()); a && voice_) a->stop(voice_);
    voice_ = 0;
    paused_ = false;
}

void AudioSource::pause() {
    // A voice that ran out leaves its id in voice_, so the system is asked whether it still exists
    // before the source counts as paused.
    if (AudioSystem* a = AudioSystem::of(engine()); a && voice_ && a->playing(voice_)) {
        a->setPaused(voice_, true);
        paused_ = true;
    }
}

void AudioSource::unPause() {
    if (AudioSystem* a = AudioSystem::of(engine()); a && voice_ && paused_) a->setPaused(voice_, false);
    paused_ = false;
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    AudioSystem* a = AudioSystem::of(engine());
    if (!a || !c || !isActiveAndEnabled()) return;
    AudioSystem::Play p;
    p.clip = c;
    p.source = this;
    // The scale multiplies the source's volume: 0.5 scaled by 0.5 starts at 0.25.
    p.volume = mute ? 0 : volume * volumeScale;
    p.pitch = pitch;
    p.spatialBlend = spatialBlend;
    p.oneShot = true;
    p.group = group;
    a->start(p);
}

bool AudioSource::isPlaying() const {
    AudioSystem* a = AudioSystem::of(engine());
    return a && voice_ && !paused_ && a->playing(voice_);
}

float AudioSource::time() const {
    AudioSystem* a = AudioSystem::of(engine());
    return a && voice_ ? a->time(voice_) : 0;
}

void AudioSource::playClipAtPoint(const Engine& engine, const std::shared_ptr<AudioClip>& c, Vec3 position,
                                  float volume) {
    if (!c) return;
    AudioSystem* a = AudioSystem::of(engine);
    if (!a) return;
    AudioSystem::Play p;
    p.clip = c;
    p.volume = volume;
    // With no source set, the system hears the voice from the fixed position, fully spatial.
    p.spatialBlend = 1;
    p.position = position;
    p.oneShot = true;
    a->start(p);
}

}  // namespace cb
