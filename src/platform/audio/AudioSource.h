#pragma once
// Plays clips at its object: its own clip (play, stop, pause, loop), one-shots that overlap it, and
// sounds at a world point. Everything it plays obeys the global audio pause.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace cb {

class AudioSource : public Component {
  public:
    AssetRef<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;  // plays its clip whenever it is enabled
    bool mute = false;
    float spatialBlend = 0;  // 0: heard the same everywhere; 1: fades with distance from the listener
    // The background music follows the player's music volume; everything else the effects volume.
    AudioGroup group = AudioGroup::Effects;

    static void describe(Type<AudioSource>& t);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Starts the clip from its beginning (again, if it was playing).
    void play();
    void stop();
    void pause();
    void unPause();
    // Plays a clip once over whatever this source plays; stop() leaves it, disabling ends it.
    void playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    void playOneShot(const AssetRef<AudioClip>& c, float volumeScale = 1) { playOneShot(c.ptr, volumeScale); }
    bool isPlaying() const;
    float time() const;

    // A one-shot at a world point, heard as from there, not tied to any object.
    static void playClipAtPoint(const Engine& engine, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                                float volume = 1);

  private:
    AudioSystem::VoiceId voice_ = 0;
    bool paused_ = false;
};

}  // namespace cb
