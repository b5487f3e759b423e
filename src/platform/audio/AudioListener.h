#pragma once
// The ears of the scene (usually on the main camera): spatial sounds are heard from here. It also
// holds the engine's global audio pause, which every source obeys and which lasts across scene loads
// until something lifts it, and the global volume.
#include "platform/engine/Engine.h"

namespace cb {

class AudioListener : public Component {
  public:
    static void describe(Type<AudioListener>& t);
    void onEnable() override;
    void onDisable() override;

    static bool pause(const Engine& engine);
    static void setPause(const Engine& engine, bool paused);
    static float volume(const Engine& engine);
    static void setVolume(const Engine& engine, float volume);
    // The engine's first enabled listener, or null.
    static AudioListener* active(const Engine& engine);
};

}  // namespace cb
