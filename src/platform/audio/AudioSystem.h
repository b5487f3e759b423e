#pragma once
// The engine's sound: every voice that plays (a source's clip, its one-shots, one-shots at a point),
// advanced in real time once per frame and ended when its clip runs out, so "is playing" reads the
// same headless and on the desktop. It keeps a record of every sound started, for tests and the
// scenario console, and hands the actual playing to a device.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"

namespace cb {

class AudioSource;

// Which of the player's two volumes a sound follows.
enum class AudioGroup : std::uint8_t { Effects, Music };

struct SoundStart {
    std::string clip;    // asset path
    std::string name;    // file name without extension
    std::string source;  // object path, or empty for a sound at a point
    bool oneShot = false;
    bool paused = false;  // started under the global pause
    long long frame = 0;
    // True when `clip` names this sound: its asset path, its file name, or its name.
    bool is(std::string_view clip) const;
};

class AudioSystem : public Subsystem {
  public:
    using VoiceId = std::uint64_t;
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    static AudioSystem* of(const Engine& engine) { return engine.subsystem<AudioSystem>(); }

    struct Play {
        std::shared_ptr<AudioClip> clip;
        const AudioSource* source = nullptr;  // null: a sound at `position`
        float volume = 1, pitch = 1, spatialBlend = 0;
        Vec3 position;
        bool loop = false, oneShot = false;
        AudioGroup group = AudioGroup::Effects;
    };
    VoiceId start(const Play& play);
    void stop(VoiceId voice);
    // Stops a source's voices: its own clip, and its one-shots too when asked.
    void stopSource(const AudioSource* source, bool oneShots);
    void setPaused(VoiceId voice, bool paused);
    bool playing(VoiceId voice) const;  // started and not yet run out or stopped
    float time(VoiceId voice) const;
    std::size_t voiceCount() const { return voices_.size(); }

    // The global pause: AudioListener::pause(engine), the application in the background, or the window
    // without the focus while the player wants it quiet then.
    bool paused() const;
    void setFocused(bool focused) { focused_ = focused; }
    void setInBackground(bool background) { background_ = background; }
    void setMuteWithoutFocus(bool mute) { muteWithoutFocus_ = mute; }
    bool muteWithoutFocus() const { return muteWithoutFocus_; }

    // The player's volume for a group, 0..1, over every sound of it, playing or to come.
    float groupVolume(AudioGroup group) const { return groupVolumes_[static_cast<std::size_t>(group)]; }
    void setGroupVolume(AudioGroup group, float volume);

    // The record: a mark counts every sound started so far, including any dropped from the front.
    std::size_t mark() const { return dropped_ + started_.size(); }
    std::vector<SoundStart> since(std::size_t mark) const;
    bool startedSince(std::size_t mark, std::string_view clip) const;
    // A mark kept here for whoever watches the record (the scenario console): 0 until first set.
    void setWatchMark() { watchMark_ = mark(); }
    std::size_t watchMark() const { return watchMark_; }

    void lateFrame() override;

  private:
    struct Voice {
        VoiceId id;
        std::uint64_t device;
        RefBase source;
        bool hasSource;
        std::shared_ptr<AudioClip> clip;
        float time, volume, pitch, spatialBlend;
        Vec3 position;
        bool loop, oneShot, paused;
        AudioGroup group;
        long long startFrame;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void heard(const Voice& v, float* volume, float* pan) const;
    void remove(std::size_t index);

    std::unique_ptr<AudioDevice> device_;
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
    bool focused_ = true;
    bool background_ = false;
    bool muteWithoutFocus_ = true;
    float groupVolumes_[2] = {1, 1};
    bool wasPaused_ = false;
    std::vector<SoundStart> started_;
    std::size_t dropped_ = 0;
    std::size_t watchMark_ = 0;
};

}  // namespace cb
