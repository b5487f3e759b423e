#pragma once
// A sound as an asset: WAV (PCM or float) or Ogg Vorbis from the asset folder. Loading reads only what
// it takes to know the length, so headless runs need no sound device and decode nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace cb {

class AudioClip : public Asset {
  public:
    AudioClip();
    std::string name;  // the file name without folder and extension
    std::string file;  // full file name, for the backend
    float length = 0;  // seconds
    int channels = 0;
    int frequency = 0;  // samples per second
    std::uint64_t uid;

    // Reads the header of a WAV or Ogg Vorbis file in memory; null with `error` set when it is neither
    // or is damaged.
    static std::shared_ptr<AudioClip> fromBytes(const std::vector<std::uint8_t>& bytes, std::string* error);
    static std::shared_ptr<AudioClip> fromFile(const std::string& file, std::string* error);
    // A clip made in code (tests, generated sounds).
    static std::shared_ptr<AudioClip> make(std::string name, float length);
};

std::shared_ptr<Asset> loadAudioClipAsset(Assets& assets, const std::string& path, std::string* error);

}  // namespace cb
