/*
 * Switches the in-game panels and keeps the controls, the time scale and the audio in step with
 * them. The success, failure, time-out and pause dialogs freeze the clock with a time scale of 0;
 * Btn_Next, Btn_Resume, Btn_Restart and Dia_Restart_Custom set it back to 1. ClearUI and ShowUI
 * are the shared pair that hide and restore the controls. The diaCalled flag holds back repeated
 * failures until Dia_Restart_Custom or onStart clears it.
 */
#include "gameplay/GameDialogs_KT70.h"

#include "core/GlobalScripts.h"
#include "core/StoreKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {
void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}

// The audio source of the scene's main camera, which plays the music.
AudioSource* cameraAudio(const Engine& engine) {
    Object* camera = engine.findWithTag("MainCamera");
    return camera ? camera->getComponent<AudioSource>() : nullptr;
}

void stopCameraAudio(const Engine& engine) {
    if (AudioSource* music = cameraAudio(engine)) music->stop();
}
}  // namespace

void GameDialogs_KT70::describe(Type<GameDialogs_KT70>& t) {
    t.field("successPanel", &GameDialogs_KT70::successPanel)
        .field("failedPanel", &GameDialogs_KT70::failedPanel)
        .field("pausedPanel", &GameDialogs_KT70::pausedPanel)
        .field("RateUsPanel", &GameDialogs_KT70::RateUsPanel)
        .field("GameControls", &GameDialogs_KT70::GameControls)
        .field("PauseBtn", &GameDialogs_KT70::PauseBtn)
        .field("mobileControls", &GameDialogs_KT70::mobileControls)
        .field("lvlComplete", &GameDialogs_KT70::lvlComplete)
        .field("lvlFail", &GameDialogs_KT70::lvlFail)
        .field("buttonSound", &GameDialogs_KT70::buttonSound)
        .field("diaCalled", &GameDialogs_KT70::diaCalled)
        .field("levelStart", &GameDialogs_KT70::levelStart)
        .field("failedTitle", &GameDialogs_KT70::failedTitle)
        .field("timesUpTitle", &GameDialogs_KT70::timesUpTitle)
        .op("ShowUI", &GameDialogs_KT70::ShowUI)
        .op("ClearUI", &GameDialogs_KT70::ClearUI)
        .op("Dia_Success", &GameDialogs_KT70::Dia_Success)
        .op("Dia_Failed", &GameDialogs_KT70::Dia_Failed)
        .op("Dia_TimesUp", &GameDialogs_KT70::Dia_TimesUp)
        .op("Dia_Paused", &GameDialogs_KT70::Dia_Paused)
        .op("Dia_Resume", &GameDialogs_KT70::Dia_Resume)
        .op("Dia_Restart_Custom", &GameDialogs_KT70::Dia_Restart_Custom)
        .op("Dia_Rate", &GameDialogs_KT70::Dia_Rate)
        .op("Btn_Main", &GameDialogs_KT70::Btn_Main)
        .op("Btn_Restart", &GameDialogs_KT70::Btn_Restart)
        .op("Btn_Next", &GameDialogs_KT70::Btn_Next)
        .op("Btn_Resume", &GameDialogs_KT70::Btn_Resume)
        .op("PlayGame", &GameDialogs_KT70::PlayGame)
        .op("HideBanner", &GameDialogs_KT70::HideBanner)
        .op("ShowAdd", &GameDialogs_KT70::ShowAdd);
}

void GameDialogs_KT70::onCreate() {
    instance = this;
}

// isGameOver and rateUsFlag are static and outlive the object, so values left by an earlier play
// have to be cleared here.
void GameDialogs_KT70::onStart() {
    isGameOver = false;
    diaCalled = false;
    levelStart = false;
    rateUsFlag = false;
}

// Stays silent when the source or the clip is missing.
void GameDialogs_KT70::play(const AssetRef<AudioClip>& clip) {
    if (auto* source = getComponent<AudioSource>(); source && clip) source->playOneShot(clip);
}

void GameDialogs_KT70::ClearUI() {
    if (Canvas* c = mobileControls.get()) c->setEnabled(false);
    setActive(PauseBtn, false);
    setActive(GameControls, false);
}

void GameDialogs_KT70::ShowUI() {
    if (Canvas* c = mobileControls.get()) c->setEnabled(true);
    setActive(PauseBtn, true);
    setActive(GameControls, true);
}

// Each call moves the mission on by one, so it must run once per win.
void GameDialogs_KT70::Dia_Success() {
    isGameOver = true;
    ClearUI();
    play(lvlComplete);
    setActive(successPanel, true);
    // Raised before it is stored, so the saved value is the next mission: finishing index 4 stores
    // 5.
    GlobalScripts::CurrLevelIndex += 1;
    Store& store = engine().store();
    store.setInt(StoreKeys::CurrentMission, GlobalScripts::CurrLevelIndex);
    if (store.getInt(StoreKeys::Tank1) >= GlobalScripts::CurrLevelIndex) {
        store.setInt(StoreKeys::Tank1, GlobalScripts::CurrLevelIndex + 1);
    }
    setActive(PauseBtn, false);
    if (rateUsFlag) rateUsFlag = false;
    clock().setTimeScale(0);
}

void GameDialogs_KT70::Dia_Failed() {
    stopCameraAudio(engine());  // the music stops even on a repeated call
    // Keeps a repeated call from playing the failure sound again.
    if (diaCalled) return;
    diaCalled = true;
    isGameOver = true;
    play(lvlFail);
    setActive(GameControls, false);
    ClearUI();
    showFailedPanel(false);
    setActive(PauseBtn, false);
    clock().setTimeScale(0);
}

void GameDialogs_KT70::Dia_TimesUp() {
    // Clears the same store entry as Btn_Restart does; Dia_Failed leaves it alone.
    engine().store().setInt(StoreKeys::InventoryStoredToLoad, 0);
    stopAllRoutines();
    clock().setTimeScale(0);
    setActive(GameControls, false);
    setActive(PauseBtn, false);
    ClearUI();
    showFailedPanel(true);
}

// Sets both titles on each opening, because the panel is shared and still carries the titles of
// its last use. They are switched before the panel is shown.
void GameDialogs_KT70::showFailedPanel(bool timesUp) {
    setActive(failedTitle, !timesUp);
    setActive(timesUpTitle, timesUp);
    setActive(failedPanel, true);
}

void GameDialogs_KT70::Dia_Paused() {
    play(buttonSound);
    clock().setTimeScale(0);
    setActive(GameControls, false);
    setActive(pausedPanel, true);
    ClearUI();
}

// Closes the pause panel and brings the controls back but leaves the time scale as it is;
// Btn_Resume sets it to 1 and starts the music, and does not close the panel.
void GameDialogs_KT70::Dia_Resume() {
    play(buttonSound);
    setActive(PauseBtn, true);
    ShowUI();
    setActive(GameControls, true);
    setActive(pausedPanel, false);
}

void GameDialogs_KT70::Dia_Restart_Custom() {
    stopCameraAudio(engine());
    // Cuts off the failure sound if it is still playing on this object's source.
    if (auto* own = getComponent<AudioSource>()) own->stop();
    setActive(failedPanel, false);
    // Play goes on in this scene, so a later failure must show the panel again.
    diaCalled = false;
    setActive(GameControls, true);
    ShowUI();
    setActive(PauseBtn, true);
    clock().setTimeScale(1);
}

void GameDialogs_KT70::Dia_Rate() {
    setActive(RateUsPanel, true);
}

void GameDialogs_KT70::Btn_Main() {
    play(buttonSound);
}

// Prepares for a restart but loads no scene itself. The time scale goes back to 1 because the
// failure dialogs left it at 0.
void GameDialogs_KT70::Btn_Restart() {
    engine().store().setInt(StoreKeys::InventoryStoredToLoad, 0);
    play(buttonSound);
    clock().setTimeScale(1);
}

// Undoes the freeze and the hidden controls of Dia_Success, which has already advanced the mission
// index.
void GameDialogs_KT70::Btn_Next() {
    play(buttonSound);
    clock().setTimeScale(1);
    setActive(PauseBtn, true);
    setActive(successPanel, false);
    ShowUI();
}

void GameDialogs_KT70::Btn_Resume() {
    play(buttonSound);
    setActive(PauseBtn, true);
    clock().setTimeScale(1);
    ShowUI();
    if (AudioSource* music = cameraAudio(engine())) music->play();
}

}  // namespace cb
