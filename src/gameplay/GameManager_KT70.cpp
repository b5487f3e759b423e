/*
 * Carries a mission from its start to the next scene load; State and the clock's time scale
 * together tell whether play is going on. StartGame leads to StartTheGamePlay, which selects the
 * level and sets the player's health. OnSuccessAfter and OnFailAfter schedule the later step by
 * name, and the rate panel's OnRated or OnLater rejoins the success path. A success is recorded
 * before its dialog opens, because that dialog raises CurrLevelIndex. Dialogs, mission controller
 * and player are looked up at each use and may be null; the step that needs them is then skipped.
 */
#include "gameplay/GameManager_KT70.h"

#include "combat/DamageManager.h"
#include "combat/camcontroller.h"
#include "core/GlobalScripts.h"
#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "core/StoredIndex.h"
#include "gameplay/GameDialogs_KT70.h"
#include "missions/MissionController.h"
#include "missions/ObjectiveHandler.h"
#include "options/PlayerSettings.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {

void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}

// Looked up afresh at each use. With no dialogs in the scene it warns and returns null, so each
// caller tests the result and carries on with the work that needs no dialog.
GameDialogs_KT70* dialogs() {
    GameDialogs_KT70* d = GameDialogs_KT70::instance.get();
    if (!d) Log::warning("GameManager_KT70: the scene has no GameDialogs_KT70");
    return d;
}

// The scene's player controller, found by its kind.
PlayerController* playerController(const Engine& engine) {
    auto* pc = engine.findObjectOfType<PlayerController>();
    if (!pc) Log::warning("GameManager_KT70: the scene has no player controller");
    return pc;
}

// The camera tour on the object tagged "camcontrol".
camcontroller* cameraTour(const Engine& engine) {
    Object* o = engine.findWithTag("camcontrol");
    // A missing tagged object and a tagged object without the component end the same way: a null
    // tour and one warning.
    camcontroller* tour = o ? o->getComponent<camcontroller>() : nullptr;
    if (!tour) Log::warning("GameManager_KT70: no camcontroller on an object tagged camcontrol");
    return tour;
}

}  // namespace

// OnSuccessAfter is listed twice under one name. The casts choose between its two overloads, since
// the address of an overloaded method is ambiguous without a target type. The names given to
// invoke elsewhere, OnFail, OnSuccess and OnSuccessRate, are spelled exactly as they are here;
// rename them together.
void GameManager_KT70::describe(Type<GameManager_KT70>& t) {
    t.field("State", &GameManager_KT70::State)
        .field("PlayButton", &GameManager_KT70::PlayButton)
        .field("CAdd", &GameManager_KT70::CAdd)
        .field("TimeDelay", &GameManager_KT70::TimeDelay)
        .field("GamePlayed", &GameManager_KT70::GamePlayed)
        .field("time", &GameManager_KT70::time)
        .field("Missionhandler", &GameManager_KT70::Missionhandler)
        .field("obj1", &GameManager_KT70::obj1)
        .field("obj2", &GameManager_KT70::obj2)
        .field("position1", &GameManager_KT70::position1)
        .field("GameControls", &GameManager_KT70::GameControls)
        .field("player", &GameManager_KT70::player)
        .field("MobileControls", &GameManager_KT70::MobileControls)
        .field("onstart", &GameManager_KT70::onstart)
        .field("CountDeadAI", &GameManager_KT70::CountDeadAI)
        .field("Failed", &GameManager_KT70::Failed)
        .field("OnSuccesTxt", &GameManager_KT70::OnSuccesTxt)
        .field("GamePlayStartTxt", &GameManager_KT70::GamePlayStartTxt)
        .field("MC", &GameManager_KT70::MC)
        .field("Tutorial", &GameManager_KT70::Tutorial)
        .field("ContinueBtn", &GameManager_KT70::ContinueBtn)
        .op("StartGame", &GameManager_KT70::StartGame)
        .op("StartTheGamePlay", &GameManager_KT70::StartTheGamePlay)
        .op("StartPlay", &GameManager_KT70::StartPlay)
        .op("TutorialPlay", &GameManager_KT70::TutorialPlay)
        .op("closeCAdds", &GameManager_KT70::closeCAdds)
        .op("ShowAltAdds", &GameManager_KT70::ShowAltAdds)
        .op("OnFailAfter", &GameManager_KT70::OnFailAfter)
        .op("OnFail", &GameManager_KT70::OnFail)
        .op("OnSuccessAfter", static_cast<void (GameManager_KT70::*)()>(&GameManager_KT70::OnSuccessAfter))
        .op("OnSuccessAfter",
            static_cast<void (GameManager_KT70::*)(bool)>(&GameManager_KT70::OnSuccessAfter))
        .op("OnSuccess", &GameManager_KT70::OnSuccess)
        .op("OnSuccessRate", &GameManager_KT70::OnSuccessRate)
        .op("OnRated", &GameManager_KT70::OnRated)
        .op("OnLater", &GameManager_KT70::OnLater)
        .op("OnTapPause", &GameManager_KT70::OnTapPause)
        .op("OnTapResume", &GameManager_KT70::OnTapResume)
        .op("OnTapRestart", &GameManager_KT70::OnTapRestart)
        .op("RestartOnFail", &GameManager_KT70::RestartOnFail)
        .op("OnTapRestartAfterSuccess", &GameManager_KT70::OnTapRestartAfterSuccess)
        .op("OnTapMain", &GameManager_KT70::OnTapMain)
        .op("OnTapNext", &GameManager_KT70::OnTapNext)
        .op("OnApplicationQuit", &GameManager_KT70::OnApplicationQuit)
        .op("OnApplicationFocus", &GameManager_KT70::OnApplicationFocus)
        .op("OnApplicationPause", &GameManager_KT70::OnApplicationPause)
        .op("OnControllerLost", &GameManager_KT70::OnControllerLost);
}

void GameManager_KT70::onCreate() {
    instance = this;
    serve(*this);
    State = GameStates::Paused;
}

// Leaves the mission waiting: State becomes Start only through StartTheGamePlay, StartPlay,
// OnTapResume or an in-place respawn.
void GameManager_KT70::onStart() {
    State = GameStates::Paused;
    // The player's pool outlives scenes; every mission starts with it full.
    DamageManager::restorePlayerPool(engine());
}

// Fetches the component from its holder at every call. An unset holder and a holder without the
// component both give null and a warning, so callers must test the result.
MissionController* GameManager_KT70::missionController() const {
    Object* holder = Missionhandler.get();
    MissionController* mc = holder ? holder->getComponent<MissionController>() : nullptr;
    if (!mc) Log::warning("GameManager_KT70: no MissionController on Missionhandler");
    return mc;
}

void GameManager_KT70::disableMobileControls() {
    if (Canvas* c = MobileControls.get()) c->setEnabled(false);
}

// Writes straight into the health component of the current player. A null regeneration means
// "leave the component's own rate alone", which differs from passing 0.
void GameManager_KT70::setPlayerHealth(float health, float maximum, const float* regeneration) {
    Object* p = player.get();
    CharacterHealth* h = p ? p->getComponent<CharacterHealth>() : nullptr;
    if (!h) {
        Log::warning("GameManager_KT70: the player has no character health");
        return;
    }
    h->health = health;
    h->maxHealth = maximum;
    if (regeneration) h->regeneration = *regeneration;
}

// ---- start of play ----

void GameManager_KT70::StartGame() {
    // Play starts once: a button left on screen would start it again and reset the player's health.
    setActive(PlayButton, false);
    // Also registered as an operation of its own, so it can run without the button being hidden
    // first.
    StartTheGamePlay();
}

void GameManager_KT70::StartTheGamePlay() {
    clock().setTimeScale(1);
    if (auto* d = dialogs()) d->ShowUI();
    // Runs before the health is set below: the mission controller is what assigns player, and the
    // health goes to whichever character player holds by then.
    if (auto* mc = missionController()) mc->selectlevel();
    GamePlayed = true;
    State = GameStates::Start;
    DamageManager::restorePlayerPool(engine());
    static constexpr float kRegeneration = 5;
    // Only missions 1, 2 and 4 have their own figures; in the others, such as 0 or 3, the
    // character keeps the health it already has. Mission 1 alone also sets the regeneration, to 5.
    switch (GlobalScripts::CurrLevelIndex) {
        case 1:
            setPlayerHealth(3000, 3000, &kRegeneration);
            break;
        case 2:
            setPlayerHealth(1500, 1500, nullptr);
            break;
        case 4:
            setPlayerHealth(3500, 3500, nullptr);
            break;
        default:
            break;
    }
}

// Lighter than StartTheGamePlay: it marks play as started but leaves the clock, the level
// selection and the player's health as they are. The button is hidden only in mission 0.
void GameManager_KT70::StartPlay() {
    Log::info("start play");
    if (GlobalScripts::CurrLevelIndex == 0) setActive(PlayButton, false);
    State = GameStates::Start;
}

void GameManager_KT70::TutorialPlay() {
    setActive(Tutorial, true);
}

// Takes the overlay away and gives the controls back. The canvas is reached through the dialogs,
// not through MobileControls. The time scale returns to 1, but State is not changed.
void GameManager_KT70::closeCAdds() {
    GameDialogs_KT70* d = dialogs();
    if (d && d->mobileControls) d->mobileControls->setEnabled(true);
    setActive(GameControls, true);
    setActive(CAdd, false);
    if (d) setActive(d->PauseBtn, true);
    clock().setTimeScale(1);
}

// ---- failure ----

void GameManager_KT70::OnFailAfter(float seconds) {
    invoke("OnFail", seconds);
}

void GameManager_KT70::OnFail() {
    disableMobileControls();
    if (auto* d = dialogs()) d->Dia_Failed();
    State = GameStates::Paused;
}

// ---- success ----

void GameManager_KT70::OnSuccessAfter() {
    disableMobileControls();
    // Besides hiding the button, this keeps pauseWhileAway from pausing during the wait for the
    // dialog, since it acts only while the pause button is active.
    if (auto* d = dialogs()) setActive(d->PauseBtn, false);
    const std::int32_t mission = GlobalScripts::CurrLevelIndex;
    const Store& store = engine().store();
    // The rate panel is offered after missions 2 and 5 only, until the player has rated or has put
    // it off twice. With RateSeen at 1 and Rated at 0, winning mission 2 leads to OnSuccessRate;
    // OnLater then raises RateSeen to 2, and mission 5 goes straight to OnSuccess.
    const bool rateDue = (mission == 2 || mission == 5) && store.getInt(StoreKeys::RateSeen) < 2 &&
                         store.getInt(StoreKeys::Rated) != 1;
    if (rateDue) {
        if (mission == 2) Log::info("rateShow");
        invoke("OnSuccessRate", 5);
    } else {
        invoke("OnSuccess", 5);
    }
}

// The variant that can end without a next mission. It never offers the rate panel, and with NoNext
// false it differs from the other overload only in that.
void GameManager_KT70::OnSuccessAfter(bool NoNext) {
    if (NoNext) {
        // The success dialog's increment brings it back to the completed mission.
        GlobalScripts::CurrLevelIndex -= 1;
        setActive(ContinueBtn, false);
    }
    disableMobileControls();
    if (auto* d = dialogs()) setActive(d->PauseBtn, false);
    invoke("OnSuccess", 5);
}

// Must run before Dia_Success, which raises CurrLevelIndex: called later, it would pick the wrong
// text and compare the wrong mission with the unlock mark.
void GameManager_KT70::recordSuccess() {
    if (auto* mc = missionController()) {
        // The text is looked up one above the mission index, so mission 2 asks for text 3.
        const std::string praise = mc->GetMissionText(GlobalScripts::CurrLevelIndex + 1);
        if (Text* label = OnSuccesTxt.get()) label->text = praise;
    }
    Store& store = engine().store();
    // Up to one past the last mission, once the last is won.
    const std::int32_t unlocked = storedIndex(store, StoreKeys::Unlocked, kLastMission + 2);
    // Only a win at or beyond the mark moves it, and by one step. With unlocked at 2, winning
    // mission 2 stores 3, while replaying mission 1 stores nothing.
    if (GlobalScripts::CurrLevelIndex >= unlocked) store.setInt(StoreKeys::Unlocked, unlocked + 1);
}

void GameManager_KT70::OnSuccess() {
    State = GameStates::Paused;
    recordSuccess();
    if (auto* d = dialogs()) d->Dia_Success();
}

// Nothing is recorded yet: the unlock and the success dialog wait for the player's answer, which
// arrives in OnRated or OnLater.
void GameManager_KT70::OnSuccessRate() {
    if (auto* d = dialogs()) d->Dia_Rate();
}

void GameManager_KT70::OnRated() {
    GameDialogs_KT70* d = dialogs();
    GameDialogs_KT70::rateUsFlag = true;
    if (d) setActive(d->RateUsPanel, false);
    // A rated mission is as much a success as any other: its text and unlock are recorded too.
    recordSuccess();
    engine().store().setInt(StoreKeys::Rated, 1);
    if (d) d->Dia_Success();
}

// Putting the rating off still counts as a full success through OnSuccess. RateSeen grows only
// here, so it counts refusals, not how often the panel was shown.
void GameManager_KT70::OnLater() {
    if (auto* d = dialogs()) setActive(d->RateUsPanel, false);
    OnSuccess();
    Store& store = engine().store();
    store.setInt(StoreKeys::RateSeen, store.getInt(StoreKeys::RateSeen) + 1);
}

// ---- pause ----

void GameManager_KT70::OnTapPause() {
    setActive(GameControls, false);
    disableMobileControls();
    clock().setTimeScale(0);
    State = GameStates::Paused;
    if (auto* d = dialogs()) d->Dia_Paused();
}

void GameManager_KT70::OnTapResume() {
    clock().setTimeScale(1);
    if (auto* d = dialogs()) d->Dia_Resume();
    State = GameStates::Start;
}

// ---- restarts and scene changes ----

void GameManager_KT70::OnTapRestart() {
    // Undoes the zero that OnTapPause may have left in the clock before the scene is loaded again.
    clock().setTimeScale(1);
    if (auto* d = dialogs()) d->Btn_Restart();
    engine().reloadScene();
}

// Chooses between standing the player up where the mission is and reloading the scene. The first
// needs a live player with a motor; without one it falls back to the reload.
void GameManager_KT70::RestartOnFail() {
    const ObjectiveHandler* handler = ObjectiveHandler::instance.get();
    if (!handler) Log::warning("GameManager_KT70: the scene has no ObjectiveHandler");
    // Only level 0 at Progress 1 or 2 respawns in place. Progress 0 or 3, another level, or a
    // scene without a handler leads to the reload.
    const bool respawn =
        handler && handler->currentLevel == 0 && (handler->Progress == 1 || handler->Progress == 2);
    GameDialogs_KT70* d = dialogs();
    if (!respawn) {
        clock().setTimeScale(1);
        if (d) d->Btn_Restart();
        engine().reloadScene();
        return;
    }
    // A player already removed (or on its way out) cannot stand up again: the mission starts over instead.
    PlayerController* pc = engine().findObjectOfType<PlayerController>();
    auto* motor = pc && !pc->object().destroying() ? pc->getComponent<CharacterMotor>() : nullptr;
    if (!motor) {
        Log::warning("GameManager_KT70: no player to respawn in place; the mission restarts");
        clock().setTimeScale(1);
        if (d) d->Btn_Restart();
        engine().reloadScene();
        return;
    }
    // The handler cannot be null here: respawn is true only when one was found.
    if (handler->Progress == 1) Log::info("here");
    if (d) d->Btn_Restart();
    disableMobileControls();
    if (d) d->Dia_Restart_Custom();
    motor->ReSpawn();
    // Without a scene load onStart does not run again, so the pool has to be refilled here, and
    // the clock and State set for play by hand.
    DamageManager::restorePlayerPool(engine());
    clock().setTimeScale(1);
    State = GameStates::Start;
}

// The success dialog has already moved the index on, so one is taken off before it is stored.
// After a normal win of mission 3 the index stands at 4; this stores 3 and loads the scene again.
void GameManager_KT70::OnTapRestartAfterSuccess() {
    GlobalScripts::CurrLevelIndex -= 1;
    engine().store().setInt(StoreKeys::CurrentMission, GlobalScripts::CurrLevelIndex);
    clock().setTimeScale(1);
    if (auto* d = dialogs()) d->Btn_Restart();
    engine().reloadScene();
}

void GameManager_KT70::OnTapMain() {
    if (auto* d = dialogs()) d->Btn_Main();
    engine().loadScene(0);
    clock().setTimeScale(1);
}

// The index already names the next mission, because the success dialog raised it. The level is
// selected and started while the time scale is 0, and the scene is then reloaded.
void GameManager_KT70::OnTapNext() {
    Log::info("next_0");
    // Wraps round after the last mission: 5 becomes 0, while 4 is kept.
    if (GlobalScripts::CurrLevelIndex > 4) GlobalScripts::CurrLevelIndex = 0;
    if (GlobalScripts::CurrLevelIndex == 1) {
        static constexpr float kRegeneration = 5;
        setPlayerHealth(3000, 3000, &kRegeneration);
    }
    if (GlobalScripts::CurrLevelIndex == 4) setPlayerHealth(3000, 3000, nullptr);
    clock().setTimeScale(0);
    Log::info("next_1");
    if (auto* d = dialogs()) setActive(d->successPanel, false);
    // Fills the health to the component's own maximum. This player is found by its kind in the
    // scene, not through player, so it need not be the object that setPlayerHealth wrote to.
    if (PlayerController* pc = playerController(engine())) {
        if (auto* health = pc->getComponent<CharacterHealth>()) health->health = health->maxHealth;
    }
    MissionController* mc = missionController();
    if (mc) mc->selectlevel();
    CountDeadAI = 0;
    if (mc) {
        mc->selectlevelIntro();
        mc->selectlevelstart();
    }
    Log::info("next_2");
    if (camcontroller* tour = cameraTour(engine())) {
        tour->currentLevel = GlobalScripts::CurrLevelIndex;
        // Every mission hands its index to the tour, but only mission 0 also switches the
        // position.
        if (GlobalScripts::CurrLevelIndex == 0) tour->swichposition();
    }
    engine().reloadScene();
}

void GameManager_KT70::OnApplicationQuit() {
    engine().store().setInt(StoreKeys::InventoryStoredToLoad, 1);
}

// Losing the focus pauses only if the player's settings ask for it, unlike going to the
// background. Regaining it does not resume play; that takes OnTapResume.
void GameManager_KT70::OnApplicationFocus(bool focus) {
    if (!focus && PlayerSettings::of(engine()).values().pauseOnFocusLoss)
        pauseWhileAway("the window lost the focus");
}

void GameManager_KT70::OnApplicationPause(bool paused) {
    if (paused) pauseWhileAway("the game went to the background");
}

void GameManager_KT70::OnControllerLost() {
    pauseWhileAway("the controller was unplugged");
}

// Can be called repeatedly: the first call sets State to Paused, so a lost focus followed by a
// move to the background pauses once. The instance is read directly, not through dialogs(), so a
// scene without dialogs causes no warning.
void GameManager_KT70::pauseWhileAway(const char* why) {
    // Only play that the pause button could pause: a dialog already up, the camera tour or a success
    // on its way stay as they are.
    GameDialogs_KT70* d = GameDialogs_KT70::instance.get();
    const Object* button = d ? d->PauseBtn.get() : nullptr;
    if (State != GameStates::Start || clock().timeScale() <= 0 || !button || !button->activeInHierarchy())
        return;
    Log::info(std::string("paused: ") + why);
    OnTapPause();
}

}  // namespace cb
