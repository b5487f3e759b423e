#pragma once
// The ears of the scene (usually on the main camera): spatial sounds are heard from here. It also
// holds the global audio pause, which every source obeys and which lasts across scene loads until
// something lifts it, and the global volume.
#include "platform/engine/Engine.h"

namespace cb {

class AudioListener : public Component {
  public:
    static void describe(Type<AudioListener>& t);
    void onEnable() override;
    void onDisable() override;

    static bool pause();
    static void setPause(bool paused);
    static float volume();
    static void setVolume(float volume);
    // The first enabled listener of the current engine, or null.
    static AudioListener* active();
};

}  // namespace cb
