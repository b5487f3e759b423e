#pragma once
// The in-game panels (success, failure, pause, rating) and the on-screen controls: shows and hides them,
// plays their sounds, freezes time around them, and advances the saved mission on success.
#include "core/GameplayDialogs.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

namespace cb {

class GameDialogs_KT70 : public Component, public GameplayDialogs {
  public:
    static inline Ref<GameDialogs_KT70> instance;
    // Set just before the success dialog of a rated mission; cleared by it.
    static inline bool rateUsFlag = false;
    static inline bool isGameOver = false;
    static inline bool ads = false;

    Ref<Object> successPanel;
    Ref<Object> failedPanel;
    Ref<Object> pausedPanel;
    Ref<Object> RateUsPanel;
    // May be unset.
    Ref<Object> GameControls;
    Ref<Object> PauseBtn;
    // May be unset.
    Ref<Canvas> mobileControls;
    AssetRef<AudioClip> lvlComplete;
    AssetRef<AudioClip> lvlFail;
    AssetRef<AudioClip> buttonSound;
    // The failure dialog has been shown since play last went on.
    bool diaCalled = false;
    bool levelStart = false;
    // The failure panel's two titles, one shown at a time: a failure's and running out of time's. May be
    // unset.
    Ref<Object> failedTitle;
    Ref<Object> timesUpTitle;

    static void describe(Type<GameDialogs_KT70>& t);

    void onCreate() override;
    void onStart() override;

    void ShowUI();
    void ClearUI();
    void Dia_Success();
    void Dia_Failed() override;
    void Dia_TimesUp();
    void Dia_Paused();
    void Dia_Resume();
    void Dia_Restart_Custom();
    void Dia_Rate();
    void Btn_Main();
    void Btn_Restart();
    void Btn_Next();
    void Btn_Resume();
    // Bound to buttons that have nothing to do in this game.
    void PlayGame() {}
    void HideBanner() {}
    void ShowAdd() {}

  private:
    // A one-shot on this object's audio source.
    void play(const AssetRef<AudioClip>& clip);
    // Opens the failure panel under the title for why play ended.
    void showFailedPanel(bool timesUp);
};

}  // namespace cb
