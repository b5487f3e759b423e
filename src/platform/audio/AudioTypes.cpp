/*
 * Makes the audio components, their group enum and the clip loader known to the engine. A static
 * flag turns repeated calls into no-ops, so several callers may ask for it.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace cb {

void registerAudioTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registry().addEnum<AudioGroup>("AudioGroup", {{"Effects", 0}, {"Music", 1}});
    registry().add<AudioSource>("AudioSource");
    registry().add<AudioListener>("AudioListener");
    Assets::addLoader(typeid(AudioClip), loadAudioClipAsset);
}

}  // namespace cb
