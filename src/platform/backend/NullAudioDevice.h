#pragma once
// The headless sound device: plays nothing and opens nothing. The sound system above it still keeps
// time and the record of what started.
#include "platform/audio/AudioDevice.h"

namespace cb {

class NullAudioDevice : public AudioDevice {
  public:
    std::uint64_t play(const AudioClip&, float, float, bool) override { return ++next_; }
    void stop(std::uint64_t) override {}
    void setVolume(std::uint64_t, float, float) override {}
    void setPaused(std::uint64_t, bool) override {}

  private:
    std::uint64_t next_ = 0;
};

}  // namespace cb
