#pragma once
// Sound through SDL_mixer: each clip is decoded once into a chunk and played on a free channel.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

namespace cb {

class SdlAudioDevice : public AudioDevice {
  public:
    // Opens the sound device; null with the reason when there is none.
    static std::unique_ptr<SdlAudioDevice> open(std::string* error);
    ~SdlAudioDevice() override;

    std::uint64_t play(const AudioClip& clip, float volume, float pan, bool loop) override;
    void stop(std::uint64_t voice) override;
    void setVolume(std::uint64_t voice, float volume, float pan) override;
    void setPaused(std::uint64_t voice, bool paused) override;

  private:
    SdlAudioDevice() = default;
    // A voice is a channel and the channel's use count: a channel SDL reused for a later sound no
    // longer answers to an old voice.
    int channelOf(std::uint64_t voice) const;
    Mix_Chunk* chunk(const AudioClip& clip);
    std::unordered_map<std::uint64_t, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, bool> failed_;
    std::vector<std::uint32_t> uses_;
};

}  // namespace cb
