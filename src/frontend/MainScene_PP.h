#pragma once
// The main menu's controller: loads the saved mission, switches between the menu's panels, mutes and
// unmutes all sound, and starts the gameplay scene for a new game, a picked mission or from the
// loading bar. A gameplay scene that is refused is asked for once more; refused again, the menu says
// so in its load-failure dialog instead of asking every frame.
#include <string>

#include "frontend/Doom_Tweener.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

class MainScene_PP : public Component {
  public:
    // The menu of the current scene; the mission list calls it.
    static inline Ref<MainScene_PP> instance;
    static inline bool adsalternative = false;

    // The loading panel; may be unset.
    Ref<Object> loading;
    // Runs the loading circle.
    Ref<Doom_Tweener> Tweener;
    // The character screen.
    Ref<Object> PlayPanel;
    Ref<Object> ExitPanel;
    Ref<Object> MainMenuPanel;
    // The mission list panel.
    Ref<Object> LevelSelection;
    Ref<Object> RateUsPanal;
    Ref<Object> PrivacySubPanel;
    Ref<Button> ContinueBtn;
    // The main panel's buttons, hidden while the privacy text is shown.
    Ref<Object> Playbtn;
    Ref<Object> RateBtn;
    Ref<Object> Morebtn;
    Ref<Object> ExitBtn;
    Ref<Object> PrivacyBtn;
    // The two faces of the sound button.
    Ref<Object> sound_On;
    Ref<Object> sound_Off;
    // The loading bar, 0 to 1, and its percentage.
    Ref<Slider> loadingslider;
    Ref<Text> loadingtext;
    // The loading bar advances while this is set; a full bar clears it.
    bool loadcheck = false;
    // The maker's page in the application store, opened by the more-games button.
    std::string storePageURL;
    // The dialog that says the gameplay scene could not be loaded, and the line that says why; either
    // may be unset.
    Ref<Object> LoadFailedPanel;
    Ref<Text> LoadFailedText;

    static void describe(Type<MainScene_PP>& t);

    void onCreate() override;
    void onFrame() override;

    void musicBtnOn();
    void musicBtnOff();
    void ChangePlayer();
    void OnOkay();
    void OnPlayButtonClicked();
    void OnBackToMain();
    void OnRateButtonClicked();
    void OnMoreButtonClicked();
    void OnExit();
    void OnClickNo();
    void OnClickYes();
    void OnClickPrivacy();
    void OnClickCross();
    void OnClickContinue();
    void OnClickNewGame();
    void OnReset();
    void OnOK();
    void startScene();
    void LoadTheScene();
    // Sets loadcheck: what the continue button binds to start the bar.
    void StartLoadingBar();
    // Closes the load-failure dialog, back on the main panel.
    void OnClickLoadFailedOk();

  private:
    void clickSound();
    void showMainButtons(bool show);
    // Every load of the gameplay scene goes through here.
    void askGameplay();
    void loadGameplay();
    // After a load asked for in an earlier frame: a refusal is asked once more, then shown.
    void checkGameplayLoad();
    void showLoadFailure(const std::string& why);

    int gameplayTries_ = 0;   // loads of this attempt asked so far; 0: none outstanding
    int failuresBefore_ = 0;  // the engine's count of refused loads when the last was asked
};

}  // namespace cb
