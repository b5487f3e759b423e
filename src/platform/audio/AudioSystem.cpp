/*
 * Keeps the list of playing voices and mirrors it onto a sound device. A voice enters through
 * start, which also writes a record entry, and leaves through stop, stopSource or lateFrame. Clip
 * time is counted here from the engine's unscaled frame time and not asked of the device. Global
 * pause and each voice's own pause are separate flags, and the device is given the two combined.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace cb {

namespace {
constexpr std::size_t kRecordLimit = 4096;

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool SoundStart::is(std::string_view c) const {
    // A clip at "sfx/door.ogg" named "door" answers to "sfx/door.ogg", "door.ogg" and "door". The
    // comparison is exact, including case.
    return c == clip || c == name || c == fileName(clip);
}

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {}

AudioSystem::~AudioSystem() {
    // Members outlive the destructor's body, so the device is still there to stop its voices.
    for (const Voice& v : voices_) device_->stop(v.device);
}

bool AudioSystem::paused() const {
    return AudioListener::pause(engine()) || background_ || (!focused_ && muteWithoutFocus_);
}

void AudioSystem::setGroupVolume(AudioGroup group, float volume) {
    // NaN and infinity become full volume before the value is stored, since clamp would let NaN
    // through.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    float& kept = groupVolumes_[static_cast<std::size_t>(group)];
    if (kept == volume) return;
    kept = volume;
    // Playing voices get their new level at once, because lateFrame refreshes only spatial ones.
    for (const Voice& v : voices_) {
        if (v.group != group) continue;
        float heardVolume = 0, pan = 0;
        heard(v, &heardVolume, &pan);
        device_->setVolume(v.device, heardVolume, pan);
    }
}

AudioSystem::Voice* AudioSystem::find(VoiceId id) {
    for (Voice& v : voices_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::find(VoiceId id) const {
    return const_cast<AudioSystem*>(this)->find(id);
}

// Multiplies the voice's own, the global and the group volume, then applies distance and pan in
// proportion to the spatial blend. At 4 metres the fall is 0.25, so a blend of 0.5 gives a factor
// of 0.625. Without a listener the sound stays centred and unattenuated.
void AudioSystem::heard(const Voice& v, float* volume, float* pan) const {
    *volume = v.volume * AudioListener::volume(engine()) * groupVolume(v.group);
    *pan = 0;
    if (v.spatialBlend <= 0) return;
    const AudioListener* listener = AudioListener::active(engine());
    if (!listener) return;
    Vec3 at = v.position;
    // A sound from a source follows its object as it moves; a sound at a point keeps the position
    // it was given.
    if (v.hasSource) {
        if (auto* src = static_cast<const Component*>(v.source.target())) at = src->object().position();
    }
    const Vec3 d = at - listener->object().position();
    const float dist = d.length();
    // Falls off as 1/distance beyond a metre, like a point source in the open.
    const float fall = dist > 1 ? 1 / dist : 1;
    *volume *= lerp(1.0f, fall, clamp01(v.spatialBlend));
    // Almost on top of the listener there is no usable direction, and dividing by the distance
    // could divide by zero, so pan stays 0.
    if (dist > 1e-4f) *pan = dot(d / dist, listener->object().right()) * clamp01(v.spatialBlend);
}

AudioSystem::VoiceId AudioSystem::start(const Play& p) {
    if (!p.clip) return 0;
    Voice v{};
    v.id = next_++;
    v.hasSource = p.source != nullptr;
    if (p.source) v.source.assign(p.source);
    v.clip = p.clip;
    v.volume = std::max(0.0f, p.volume);
    v.pitch = p.pitch;
    v.spatialBlend = p.spatialBlend;
    v.position = p.position;
    v.loop = p.loop;
    v.oneShot = p.oneShot;
    v.group = p.group;
    v.startFrame = engine().time().frameCount;
    float volume = 0, pan = 0;
    heard(v, &volume, &pan);
    v.device = device_->play(*v.clip, volume, pan, v.loop);
    // A voice started during a global pause must be held at once: lateFrame tells the device only
    // when the pause changes.
    if (paused()) device_->setPaused(v.device, true);

    SoundStart s;
    s.clip = p.clip->path;
    s.name = p.clip->name.empty() ? p.clip->path : p.clip->name;
    if (p.source) s.source = p.source->object().path();
    s.oneShot = p.oneShot;
    s.paused = paused();
    s.frame = v.startFrame;
    started_.push_back(std::move(s));
    // Trimming to half the limit keeps the costly front erase rare. The 4097th entry drops 2049
    // and leaves 2048, and dropped_ grows by the same number so that marks stay valid.
    if (started_.size() > kRecordLimit) {
        const std::size_t drop = started_.size() - kRecordLimit / 2;
        started_.erase(started_.begin(), started_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioSystem::remove(std::size_t index) {
    device_->stop(voices_[index].device);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AudioSystem::stop(VoiceId id) {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id == id) {
            remove(i);
            return;
        }
    }
}

void AudioSystem::stopSource(const AudioSource* source, bool oneShots) {
    const RefBase ref(source);
    // Going backwards, an erase shifts only voices already looked at, so none is skipped.
    for (std::size_t i = voices_.size(); i-- > 0;) {
        const Voice& v = voices_[i];
        if (v.hasSource && v.source == ref && (oneShots || !v.oneShot)) remove(i);
    }
}

void AudioSystem::setPaused(VoiceId id, bool paused) {
    if (Voice* v = find(id)) {
        v->paused = paused;
        // Lifting a voice's own pause does not make it sound while the global pause holds.
        device_->setPaused(v->device, paused || this->paused());
    }
}

bool AudioSystem::playing(VoiceId id) const {
    return find(id) != nullptr;
}

float AudioSystem::time(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->time : 0;
}

// Marks count from the first sound ever started. With 2049 dropped and 2048 kept, mark 4000 gives
// index 1951 and returns the last 97 entries. A mark older than the record returns all that is
// kept.
std::vector<SoundStart> AudioSystem::since(std::size_t mark) const {
    const std::size_t from = mark > dropped_ ? mark - dropped_ : 0;
    if (from >= started_.size()) return {};
    return {started_.begin() + static_cast<std::ptrdiff_t>(from), started_.end()};
}

bool AudioSystem::startedSince(std::size_t mark, std::string_view clip) const {
    for (const SoundStart& s : since(mark)) {
        if (s.is(clip)) return true;
    }
    return false;
}

void AudioSystem::lateFrame() {
    const bool nowPaused = paused();
    if (nowPaused != wasPaused_) {
        wasPaused_ = nowPaused;
        // Voices paused on their own stay paused when the global pause lifts.
        for (const Voice& v : voices_) device_->setPaused(v.device, nowPaused || v.paused);
    }
    // Under the global pause no time passes and no voice ends.
    if (nowPaused) return;
    const float dt = engine().time().unscaledDeltaTime;
    const long long frame = engine().time().frameCount;
    // Voices that end are dropped in one pass that keeps the others in order: erasing them one by one
    // moved the whole tail each time, which a burst of gunfire made quadratic.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        bool ended = false;
        // A voice whose source is gone (destroyed without the usual calls) ends with it.
        if (v.hasSource && !v.source.target()) {
            ended = true;
        } else if (!v.paused && v.startFrame != frame) {
            v.time += dt * std::fabs(v.pitch);
            const float length = v.clip->length;
            if (v.time >= length) {
                // A looping clip of no length ends too, since fmod by zero would give NaN.
                // Otherwise 2.3 seconds into a 2-second loop becomes 0.3.
                if (!v.loop || length <= 0)
                    ended = true;
                else
                    v.time = std::fmod(v.time, length);
            }
            if (!ended && v.spatialBlend > 0) {
                float volume = 0, pan = 0;
                heard(v, &volume, &pan);
                device_->setVolume(v.device, volume, pan);
            }
        }
        if (ended) {
            device_->stop(v.device);
            continue;
        }
        if (kept != i) voices_[kept] = std::move(v);
        ++kept;
    }
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(kept), voices_.end());
}

}  // namespace cb
