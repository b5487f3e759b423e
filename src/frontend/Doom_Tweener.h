#pragma once
// The menu's animation: the menu buttons fly in one after another with a sound for each, the play
// button bounces in and then pulses, and the loading circle empties and refills in changing colours.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace cb {

class Doom_Tweener : public Component {
  public:
    // The loading circle, a radially filled image; may be unset.
    Ref<Image> ImageCircle;
    // Start the loading circle when the component starts.
    bool OnStart = false;
    // Run the menu's entrance when the component starts.
    bool OnMainMenu = false;
    // The play button, the four menu buttons that fly in and the title; each may be unset.
    Ref<Object> Play;
    Ref<Object> RateUs;
    Ref<Object> MoreApp;
    Ref<Object> PrivacyPolicy;
    Ref<Object> SelectPlayer;
    Ref<Object> Name;
    // The fly-in sound, and the two sounds of the play button's arrival.
    Ref<AudioSource> source;
    Ref<AudioSource> source1;
    Ref<AudioSource> source2;

    static void describe(Type<Doom_Tweener>& t);

    void onStart() override;

    void LodingCircle();
    // Red, green and blue each uniform in 0..1; opaque.
    Color RandomColor();

  private:
    Routine entrance();
    void startEntranceTweens();
};

}  // namespace cb
