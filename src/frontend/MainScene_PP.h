#pragma once
// The main menu's controller: loads the saved mission, switches between the menu's panels, mutes and
// unmutes all sound, and starts the gameplay scene for a new game, a picked mission or from the
// loading bar.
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

  private:
    void clickSound();
    void showMainButtons(bool show);
};

}  // namespace cb
