#pragma once
// The life of one mission: starts play, gives the player its per-mission health, pauses and resumes,
// turns success and failure into their dialogs, and carries out the dialogs' buttons.
#include <cstdint>

#include "core/GameStates.h"
#include "core/GameplayManager.h"
#include "missions/LevelIntro.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace cb {

class MissionController;

class GameManager_KT70 : public Component, public GameplayManager {
  public:
    static inline Ref<GameManager_KT70> instance;

    GameStates State = GameStates::Paused;
    Ref<Object> PlayButton;
    // An overlay that closeCAdds hides.
    Ref<Object> CAdd;
    float TimeDelay = 0;
    bool GamePlayed = false;
    float time = 0;
    // Carries the mission controller.
    Ref<Object> Missionhandler;
    Ref<Object> obj1;
    Ref<Object> obj2;
    Ref<Object> position1;
    Ref<Object> GameControls;
    // The active player character; set by the mission controller.
    Ref<Object> player;
    // The touch-controls canvas; this component only disables it.
    Ref<Canvas> MobileControls;
    Ref<LevelIntro> onstart;
    std::int32_t CountDeadAI = 0;
    Ref<Text> Failed;
    // The success message.
    Ref<Text> OnSuccesTxt;
    Ref<Text> GamePlayStartTxt;
    Ref<Text> MC;
    Ref<Object> Tutorial;
    // The success panel's continue button, hidden when there is no next mission.
    Ref<Object> ContinueBtn;

    static void describe(Type<GameManager_KT70>& t);

    GameStates state() const override { return State; }
    void setPlayer(Object* p) override { player = p; }
    Object* playButton() const override { return PlayButton.get(); }

    void onCreate() override;
    void onStart() override;

    void StartGame();
    void StartTheGamePlay();
    void StartPlay() override;
    void TutorialPlay();
    void closeCAdds();
    void ShowAltAdds() {}
    void OnFailAfter(float time) override;
    void OnFail();
    void OnSuccessAfter() override;
    void OnSuccessAfter(bool NoNext) override;
    void OnSuccess();
    void OnSuccessRate();
    void OnRated() override;
    void OnLater() override;
    void OnTapPause();
    void OnTapResume();
    void OnTapRestart();
    void RestartOnFail();
    void OnTapRestartAfterSuccess();
    void OnTapMain();
    void OnTapNext();
    // Saved when the application quits.
    void OnApplicationQuit();
    // The player went away (another window took the focus, as the player chose; the game went to the
    // background; the controller in use was pulled out): play pauses as the pause button pauses it.
    void OnApplicationFocus(bool focus);
    void OnApplicationPause(bool paused);
    void OnControllerLost();

  private:
    MissionController* missionController() const;
    void setPlayerHealth(float health, float maximum, const float* regeneration);
    void recordSuccess();
    void disableMobileControls();
    void pauseWhileAway(const char* why);
};

}  // namespace cb
