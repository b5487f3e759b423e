// Sounds: the header of a WAV or Ogg Vorbis file, read for its length.
#include "FuzzSupport.h"
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto clip = cb::AudioClip::fromBytes(std::vector<std::uint8_t>(data, data + size), &error);
    if (clip && (clip->channels <= 0 || clip->frequency <= 0)) __builtin_trap();
    return 0;
}
