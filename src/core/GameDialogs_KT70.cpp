/*
 * Shows and hides the gameplay panels and, with them, stops or restarts game time. The success,
 * failure, time-up and pause dialogs set the time scale to 0; Btn_Next, Btn_Resume, Btn_Restart
 * and Dia_Restart_Custom set it back to 1. Success also moves the process-wide mission index on
 * and stores it. diaCalled lets one failure through until Dia_Restart_Custom or a new start clears
 * it.
 */
#include "core/GameDialogs_KT70.h"

#include "core/GlobalScripts.h"
#include "core/StoreKeys.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {
// An unset or removed object is skipped, so a scene may leave panels out.
void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void GameDialogs_KT70::describe(Type<GameDialogs_KT70>& t) {
    t.field("successPanel", &GameDialogs_KT70::successPanel)
        .field("failedPanel", &GameDialogs_KT70::failedPanel)
        .field("pausedPanel", &GameDialogs_KT70::pausedPanel)
        .field("RateUsPanel", &GameDialogs_KT70::RateUsPanel)
        .field("GameControls", &GameDialogs_KT70::GameControls)
        .field("PauseBtn", &GameDialogs_KT70::PauseBtn)
        .field("diaCalled", &GameDialogs_KT70::diaCalled)
        .field("levelStart", &GameDialogs_KT70::levelStart)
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

void GameDialogs_KT70::onCreate() { instance = this; }

void GameDialogs_KT70::onStart() {
    isGameOver = false;
    diaCalled = false;
    levelStart = false;
    rateUsFlag = false;
}

void GameDialogs_KT70::ClearUI() {
    // mobileControls
    setActive(PauseBtn, false);
    setActive(GameControls, false);
}

void GameDialogs_KT70::ShowUI() {
    // mobileControls
    setActive(PauseBtn, true);
    setActive(GameControls, true);
}

void GameDialogs_KT70::Dia_Success() {
    isGameOver = true;
    ClearUI();
    // lvlComplete
    setActive(successPanel, true);
    // The index moves before it is stored, so CurrentMission names the mission to play next: after
    // mission 2 it holds 3. Every call advances it, so call this once per completed mission. The
    // upper limit is checked elsewhere, by keepMissionIndexInRange.
    GlobalScripts::CurrLevelIndex += 1;
    Store& store = engine().store();
    store.setInt(StoreKeys::CurrentMission, GlobalScripts::CurrLevelIndex);
    if (store.getInt(StoreKeys::Tank1) >= GlobalScripts::CurrLevelIndex) {
        store.setInt(StoreKeys::Tank1, GlobalScripts::CurrLevelIndex + 1);
    }
    setActive(PauseBtn, false);
    if (rateUsFlag) rateUsFlag = false;
    Time::setTimeScale(0);
}

void GameDialogs_KT70::Dia_Failed() {
    // camera music stop
    if (diaCalled) return;
    // Set before the panels change, so repeat calls return above and leave the open dialog alone.
    diaCalled = true;
    isGameOver = true;
    // lvlFail
    setActive(GameControls, false);
    ClearUI();
    setActive(failedPanel, true);
    setActive(PauseBtn, false);
    Time::setTimeScale(0);
}

// Shares failedPanel with Dia_Failed, but also sets InventoryStoredToLoad to 0 and stops the
// running routines.
void GameDialogs_KT70::Dia_TimesUp() {
    engine().store().setInt(StoreKeys::InventoryStoredToLoad, 0);
    stopAllRoutines();
    Time::setTimeScale(0);
    setActive(GameControls, false);
    setActive(PauseBtn, false);
    ClearUI();
    setActive(failedPanel, true);
}

void GameDialogs_KT70::Dia_Paused() {
    // buttonSound
    Time::setTimeScale(0);
    setActive(GameControls, false);
    setActive(pausedPanel, true);
    ClearUI();
}

// Only the panels change here; the time scale goes back to 1 through Btn_Resume.
void GameDialogs_KT70::Dia_Resume() {
    // buttonSound
    setActive(PauseBtn, true);
    ShowUI();
    setActive(GameControls, true);
    setActive(pausedPanel, false);
}

void GameDialogs_KT70::Dia_Restart_Custom() {
    // camera music stop, own source stop
    setActive(failedPanel, false);
    // Play goes on in this scene, so a later failure must show the panel again.
    diaCalled = false;
    setActive(GameControls, true);
    ShowUI();
    setActive(PauseBtn, true);
    Time::setTimeScale(1);
}

void GameDialogs_KT70::Dia_Rate() { setActive(RateUsPanel, true); }

void GameDialogs_KT70::Btn_Main() {
    // buttonSound
}

// Resets the stored value and restarts time; it loads no scene and closes no panel itself.
void GameDialogs_KT70::Btn_Restart() {
    engine().store().setInt(StoreKeys::InventoryStoredToLoad, 0);
    // buttonSound
    Time::setTimeScale(1);
}

// Dia_Success has already advanced the mission index, so this only swaps the panel for the
// controls and restarts time.
void GameDialogs_KT70::Btn_Next() {
    // buttonSound
    Time::setTimeScale(1);
    setActive(PauseBtn, true);
    setActive(successPanel, false);
    ShowUI();
}

// Closing pausedPanel is left to Dia_Resume.
void GameDialogs_KT70::Btn_Resume() {
    // buttonSound
    setActive(PauseBtn, true);
    Time::setTimeScale(1);
    ShowUI();
    // music restart
}

}  // namespace cb
