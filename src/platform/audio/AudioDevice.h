#pragma once
// What the sound system asks of a sound backend (SDL_mixer on the desktop, nothing headless). Voice
// handles are the backend's own; 0 means the voice could not start.
#include <cstdint>

namespace cb {

class AudioClip;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::uint64_t play(const AudioClip& clip, float volume, float pan, bool loop) = 0;
    virtual void stop(std::uint64_t voice) = 0;
    virtual void setVolume(std::uint64_t voice, float volume, float pan) = 0;
    virtual void setPaused(std::uint64_t voice, bool paused) = 0;
};

}  // namespace cb
