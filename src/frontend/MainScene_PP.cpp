/*
 * Drives the menu by switching panels, and sends each way into the gameplay scene through one
 * guarded load. The mission travels in GlobalScripts::CurrLevelIndex, which is filled from the
 * store on creation and overwritten by a pick, a new game or a reset, so it must be right before
 * the load is asked for. A refusal is noticed in a later frame, when the engine's failure count
 * has moved; that leads to one retry and then to the failure dialog. The attempt counter keeps
 * buttons and a full loading bar from asking twice.
 */
#include "frontend/MainScene_PP.h"

#include <cmath>

#include "core/GlobalScripts.h"
#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Application.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {
void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}
// The scene index given to loadScene; reordering the build list means changing it here.
constexpr int kGameplayScene = 1;
}  // namespace

void MainScene_PP::describe(Type<MainScene_PP>& t) {
    t.field("loading", &MainScene_PP::loading)
        .field("Tweener", &MainScene_PP::Tweener)
        .field("PlayPanel", &MainScene_PP::PlayPanel)
        .field("ExitPanel", &MainScene_PP::ExitPanel)
        .field("MainMenuPanel", &MainScene_PP::MainMenuPanel)
        .field("LevelSelection", &MainScene_PP::LevelSelection)
        .field("RateUsPanal", &MainScene_PP::RateUsPanal)
        .field("PrivacySubPanel", &MainScene_PP::PrivacySubPanel)
        .field("ContinueBtn", &MainScene_PP::ContinueBtn)
        .field("Playbtn", &MainScene_PP::Playbtn)
        .field("RateBtn", &MainScene_PP::RateBtn)
        .field("Morebtn", &MainScene_PP::Morebtn)
        .field("ExitBtn", &MainScene_PP::ExitBtn)
        .field("PrivacyBtn", &MainScene_PP::PrivacyBtn)
        .field("sound_On", &MainScene_PP::sound_On)
        .field("sound_Off", &MainScene_PP::sound_Off)
        .field("loadingslider", &MainScene_PP::loadingslider)
        .field("loadingtext", &MainScene_PP::loadingtext)
        .field("loadcheck", &MainScene_PP::loadcheck)
        .field("storePageURL", &MainScene_PP::storePageURL)
        .field("LoadFailedPanel", &MainScene_PP::LoadFailedPanel)
        .field("LoadFailedText", &MainScene_PP::LoadFailedText)
        .op("musicBtnOn", &MainScene_PP::musicBtnOn)
        .op("musicBtnOff", &MainScene_PP::musicBtnOff)
        .op("ChangePlayer", &MainScene_PP::ChangePlayer)
        .op("OnOkay", &MainScene_PP::OnOkay)
        .op("OnPlayButtonClicked", &MainScene_PP::OnPlayButtonClicked)
        .op("OnBackToMain", &MainScene_PP::OnBackToMain)
        .op("OnRateButtonClicked", &MainScene_PP::OnRateButtonClicked)
        .op("OnMoreButtonClicked", &MainScene_PP::OnMoreButtonClicked)
        .op("OnExit", &MainScene_PP::OnExit)
        .op("OnClickNo", &MainScene_PP::OnClickNo)
        .op("OnClickYes", &MainScene_PP::OnClickYes)
        .op("OnClickPrivacy", &MainScene_PP::OnClickPrivacy)
        .op("OnClickCross", &MainScene_PP::OnClickCross)
        .op("OnClickContinue", &MainScene_PP::OnClickContinue)
        .op("OnClickNewGame", &MainScene_PP::OnClickNewGame)
        .op("OnReset", &MainScene_PP::OnReset)
        .op("OnOK", &MainScene_PP::OnOK)
        .op("startScene", &MainScene_PP::startScene)
        .op("LoadTheScene", &MainScene_PP::LoadTheScene)
        .op("StartLoadingBar", &MainScene_PP::StartLoadingBar)
        .op("OnClickLoadFailedOk", &MainScene_PP::OnClickLoadFailedOk);
}

void MainScene_PP::onCreate() {
    // Replaced by each menu that is created, so the mission list reaches the newest one.
    instance = this;
    // A mute left on from an earlier visit ends here.
    AudioListener::setPause(engine(), false);
    // A damaged or edited store's mission would index the gameplay scene's tables out of range.
    GlobalScripts::CurrLevelIndex = storedMission(engine().store());
}

void MainScene_PP::onFrame() {
    // Comes before the return for a missing bar, because a load started from a button needs its
    // refusal handled in a menu without a bar too.
    checkGameplayLoad();
    Slider* bar = loadingslider.get();
    if (!bar) return;
    if (loadcheck) {
        // The bar gains 0.1 a second, so from empty it is full after about ten seconds. The text
        // shows 12% at 0.125 and 38% at 0.375.
        bar->setValue(bar->value + engine().time().deltaTime * 0.1f);
        // nearbyint rounds halves to the even neighbour, as the bar always has.
        if (Text* text = loadingtext.get())
            text->text = std::to_string(static_cast<long>(std::nearbyint(bar->value * 100))) + "%";
    }
    // This test stands outside the loadcheck block, so a full bar asks for the scene even when
    // something else filled it.
    if (bar->value >= 1) {
        loadcheck = false;
        // A full bar stays full while its load is outstanding; it is asked for once, not every frame.
        askGameplay();
    }
}

// The counter returns to 0 only in showLoadFailure, so once an attempt has begun, further requests
// do nothing until it has failed for good.
void MainScene_PP::askGameplay() {
    // One attempt at a time: while one is outstanding its load is queued or about to be retried.
    if (gameplayTries_ == 0) loadGameplay();
}

void MainScene_PP::loadGameplay() {
    // Read before the call, so that a refusal counted during loadScene itself still shows as a
    // difference in the next check.
    failuresBefore_ = engine().sceneLoadFailures();
    // Raised before the load because showLoadFailure may reset it to 0 in the line below; raised
    // afterwards, it would stay at 1 and block later requests.
    ++gameplayTries_;
    // A false result ends the attempt at once, without the retry that a later refusal gets.
    if (!engine().loadScene(kGameplayScene)) showLoadFailure("there is no gameplay scene in the build list");
}

void MainScene_PP::checkGameplayLoad() {
    // A load that went through replaced this scene; one still here was refused.
    if (gameplayTries_ == 0 || engine().sceneLoadFailures() == failuresBefore_) return;
    // If the failure count was 3 at the first request, a refusal makes it 4 while tries is 1, so
    // the scene is asked for again with 4 remembered. A second refusal makes it 5 with tries at 2,
    // and the dialog follows.
    if (gameplayTries_ < 2) {
        loadGameplay();
        return;
    }
    showLoadFailure(engine().sceneLoadError());
}

void MainScene_PP::showLoadFailure(const std::string& why) {
    // From here askGameplay accepts requests again, so the bar must also be emptied: left at 1, it
    // would begin a new attempt in the next frame.
    gameplayTries_ = 0;
    loadcheck = false;
    // An empty bar: the player starts it again, the menu does not.
    if (Slider* bar = loadingslider.get()) bar->setValue(0);
    setActive(loading, false);
    setActive(LoadFailedPanel, true);
    if (Text* t = LoadFailedText.get()) t->text = why;
    Log::error("MainScene_PP: the gameplay scene cannot be loaded, so the menu stays: " + why);
}

void MainScene_PP::OnClickLoadFailedOk() {
    clickSound();
    setActive(LoadFailedPanel, false);
    setActive(LevelSelection, false);
    // OnOK hid the main panel before its load, while OnClickNewGame left it up; showing it here
    // suits both.
    setActive(MainMenuPanel, true);
}

void MainScene_PP::clickSound() {
    // Found by name at each click, so no field has to be set. If the object or its audio source is
    // missing, the click is silent and the caller carries on.
    Object* o = engine().find("ButtonClickSound");
    AudioSource* source = o ? o->getComponent<AudioSource>() : nullptr;
    if (!source) {
        Log::warning("MainScene_PP: the menu has no ButtonClickSound with an audio source");
        return;
    }
    source->play();
}

void MainScene_PP::musicBtnOn() {
    // Despite the name, this pauses the listener, and musicBtnOff resumes it. Nothing is written
    // to the store.
    AudioListener::setPause(engine(), true);
    setActive(sound_On, false);
    setActive(sound_Off, true);
}

void MainScene_PP::musicBtnOff() {
    AudioListener::setPause(engine(), false);
    setActive(sound_On, true);
    setActive(sound_Off, false);
}

void MainScene_PP::ChangePlayer() {
    setActive(MainMenuPanel, false);
    setActive(PlayPanel, true);
    clickSound();
}

void MainScene_PP::OnOkay() {
    setActive(MainMenuPanel, true);
    setActive(PlayPanel, false);
    clickSound();
}

void MainScene_PP::OnPlayButtonClicked() {
    // Only swaps the panels; the load waits until a mission is picked, which ends in OnOK.
    setActive(MainMenuPanel, false);
    setActive(LevelSelection, true);
    clickSound();
}

void MainScene_PP::OnBackToMain() {
    setActive(MainMenuPanel, true);
    setActive(LevelSelection, false);
    clickSound();
}

void MainScene_PP::OnRateButtonClicked() {
    clickSound();
    // The main panel stays active underneath, unlike with the character screen and the mission
    // list, which replace it.
    setActive(RateUsPanal, true);
}

void MainScene_PP::OnMoreButtonClicked() {
    clickSound();
    // The opener refuses anything but a plain http or https address and logs why.
    Application::openUrl(storePageURL);
}

void MainScene_PP::OnExit() {
    setActive(ExitPanel, true);
    clickSound();
}

void MainScene_PP::OnClickNo() {
    clickSound();
    setActive(ExitPanel, false);
}

void MainScene_PP::OnClickYes() {
    clickSound();
    engine().quit();
}

void MainScene_PP::showMainButtons(bool show) {
    // One list serves both hiding and showing, so a button added here is covered in both
    // directions.
    setActive(RateBtn, show);
    setActive(Morebtn, show);
    setActive(PrivacyBtn, show);
    setActive(ExitBtn, show);
    setActive(Playbtn, show);
}

void MainScene_PP::OnClickPrivacy() {
    clickSound();
    setActive(PrivacySubPanel, true);
    showMainButtons(false);
}

void MainScene_PP::OnClickCross() {
    clickSound();
    setActive(PrivacySubPanel, false);
    showMainButtons(true);
}

void MainScene_PP::OnClickContinue() {
    // Asks for no load itself: the scene follows once StartLoadingBar has set the bar going and it
    // is full. Unless a pick or a reset came in between, CurrLevelIndex still holds the stored
    // mission from onCreate.
    setActive(loading, true);
    clickSound();
}

void MainScene_PP::OnClickNewGame() {
    setActive(loading, true);
    // Both copies go to 0 before the load: the global is the mission handed over now, the stored
    // value what the next onCreate reads. The unlocked missions are not touched.
    engine().store().setInt(StoreKeys::CurrentMission, 0);
    GlobalScripts::CurrLevelIndex = 0;
    clickSound();
    askGameplay();
}

void MainScene_PP::OnReset() {
    // The same reset as for a new game, but the menu stays and no load is asked for.
    engine().store().setInt(StoreKeys::CurrentMission, 0);
    GlobalScripts::CurrLevelIndex = 0;
    clickSound();
}

void MainScene_PP::OnOK() {
    setActive(loading, true);
    // The circle is decoration: without a Tweener the load still goes ahead. The mission is
    // expected in CurrLevelIndex already, as SelectLevel leaves it.
    if (Doom_Tweener* t = Tweener.get()) {
        t->LodingCircle();
    } else {
        Log::warning("MainScene_PP: no Tweener for the loading circle");
    }
    setActive(MainMenuPanel, false);
    setActive(LevelSelection, false);
    clickSound();
    askGameplay();
}

void MainScene_PP::startScene() {
    // Neither this nor LoadTheScene shows the loading panel or clicks, and both are ignored while
    // an attempt is outstanding.
    askGameplay();
}

void MainScene_PP::LoadTheScene() {
    askGameplay();
}

void MainScene_PP::StartLoadingBar() {
    // Only raises the flag; onFrame then moves the bar on from its current value and asks for the
    // scene at 1. Without a slider, onFrame returns before it reads the flag.
    loadcheck = true;
}

}  // namespace cb
