#pragma once
// The simpler menu controller: goes on to the next scene in build order and answers the device's back
// key (Escape) with the exit question.
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

class MainMenu : public Component {
  public:
    // Set by the first back-key press of the process; from then on the back key opens the question.
    static inline bool ads = false;
    static inline bool mainmenufirst = true;
    static inline bool adsalternative = true;

    Ref<Object> exitClass;
    Ref<Object> exitClassObject;
    // The exit question.
    Ref<Object> dialogexit;
    Ref<Object> play;
    Ref<Object> ContinueBtn;
    Ref<Object> feedback;
    Ref<Object> exitbt;
    // Hidden while the exit question is up.
    Ref<Object> playerobj1;
    // Played once on this object's audio source by every operation.
    AssetRef<AudioClip> buttonSound;
    bool Exitadd = false;
    Ref<Text> gamename;

    static void describe(Type<MainMenu>& t);

    void onStart() override;
    void onFrame() override;

    void Play();
    void Continue();
    void FeedBack() {}
    void Exit();
    void ButtonYes();
    void ButtonNo();

  private:
    void click();
    void nextScene();
};

}  // namespace cb
