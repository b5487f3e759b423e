/*
 * Plays clips on a fixed pool of SDL_mixer channels and names each playing sound by a voice
 * number. play() takes the clip's chunk from a cache, starts it on a free channel and packs
 * channel and use count into the voice. The other calls turn the voice back into a channel through
 * channelOf and do nothing if it has gone stale.
 */
#include "platform/backend/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Log.h"

namespace cb {

namespace {
constexpr int kChannels = 48;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = std::string("cannot open sound: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    d->uses_.assign(kChannels, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Halting first means no channel is still playing a chunk when it is freed.
    Mix_HaltChannel(-1);
    for (auto& [uid, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::chunk(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.uid); it != chunks_.end()) return it->second;
    if (clip.file.empty() || failed_.count(clip.file)) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(clip.file.c_str());
    if (!c) {
        // Remembered by file, so a broken sound is tried and logged once, not on every play.
        failed_[clip.file] = true;
        Log::error("sound " + clip.path + ": " + Mix_GetError());
        return nullptr;
    }
    chunks_[clip.uid] = c;
    return c;
}

// Channel 4 on its third use gives voice (3 << 16) | 5 = 196613. The low 16 bits, less 1, give
// channel 4 back, and the rest, 3, must equal uses_[4]. Once the channel plays again the count is
// 4 and the old voice yields -1.
int SdlAudioDevice::channelOf(std::uint64_t voice) const {
    if (!voice) return -1;
    const int channel = static_cast<int>(voice & 0xFFFF) - 1;
    if (channel < 0 || channel >= static_cast<int>(uses_.size())) return -1;
    return uses_[static_cast<std::size_t>(channel)] == static_cast<std::uint32_t>(voice >> 16) ? channel : -1;
}

namespace {
void applyVolume(int channel, float volume, float pan) {
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan is turned down: pan 0.5 gives left 128 and right 255, pan 0
    // gives 255 on both.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
    Mix_SetPanning(channel, left, right);
}
}  // namespace

std::uint64_t SdlAudioDevice::play(const AudioClip& clip, float volume, float pan, bool loop) {
    Mix_Chunk* c = chunk(clip);
    if (!c) return 0;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    // With all channels busy the mixer returns -1, and the sound is dropped as voice 0.
    if (channel < 0 || channel >= static_cast<int>(uses_.size())) return 0;
    applyVolume(channel, volume, pan);
    const std::uint32_t use = ++uses_[static_cast<std::size_t>(channel)];
    // The +1 keeps a real voice from being 0, which stands for "not playing".
    return (static_cast<std::uint64_t>(use) << 16) | static_cast<std::uint64_t>(channel + 1);
}

void SdlAudioDevice::stop(std::uint64_t voice) {
    const int channel = channelOf(voice);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioDevice::setVolume(std::uint64_t voice, float volume, float pan) {
    const int channel = channelOf(voice);
    if (channel >= 0) applyVolume(channel, volume, pan);
}

void SdlAudioDevice::setPaused(std::uint64_t voice, bool paused) {
    const int channel = channelOf(voice);
    if (channel < 0) return;
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

}  // namespace cb
