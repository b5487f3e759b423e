/*
 * Prepares the gameplay scene for one mission, chosen by GlobalScripts::CurrLevelIndex. At
 * creation it activates the stored player character, hands it to the minimap and the gameplay
 * manager, and reorders the per-mission lists by the handler's LevelsOrder. On start it shows the
 * statement and the intro, and selectlevel later switches the enemy group on. Those steps index
 * the lists directly with the play number, so they depend on the reordering having run first.
 */
#include "missions/MissionController.h"

#include <numeric>

#include "ads/MyAdsManager.h"
#include "core/GameplayManager.h"
#include "core/GlobalScripts.h"
#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "missions/PlayOrder.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Random.h"
#include "platform/engine/Store.h"
#include "platform/minimap/Minimap.h"

namespace cb {

void MissionController::describe(Type<MissionController>& t) {
    t.field("Players", &MissionController::Players)
        .field("MiniMap", &MissionController::MiniMap)
        .field("UICanvas", &MissionController::UICanvas)
        .field("MainCamera", &MissionController::MainCamera)
        .field("MH", &MissionController::MH)
        .field("EnemyinLevels", &MissionController::EnemyinLevels)
        .field("IntroLevels", &MissionController::IntroLevels)
        .field("Player", &MissionController::Player)
        .field("Levels", &MissionController::Levels)
        .field("missionstatement", &MissionController::missionstatement)
        .field("position", &MissionController::position)
        .field("sound_On", &MissionController::sound_On)
        .field("sound_Off", &MissionController::sound_Off)
        .op("selectlevelstart", &MissionController::selectlevelstart)
        .op("selectlevelIntro", &MissionController::selectlevelIntro)
        .op("selectlevel", &MissionController::selectlevel)
        .op("musicBtnOn", &MissionController::musicBtnOn)
        .op("musicBtnOff", &MissionController::musicBtnOff)
        .authored(&MissionController::putBackAsAuthored);
}

// Bounds-checked access to a per-mission or per-character list. It logs and returns null for a bad
// index, and otherwise returns a pointer into the vector, which holds only until that vector is
// resized. The entry itself may still be an empty reference, so callers test both the pointer and
// what it points to.
template <class T>
T* MissionController::entry(std::vector<T>& list, std::int32_t index, const char* listName) {
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) {
        Log::error(std::string("MissionController: ") + listName + " has no entry " + std::to_string(index));
        return nullptr;
    }
    return &list[static_cast<std::size_t>(index)];
}

void MissionController::onCreate() {
    instance = this;
    keepMissionIndexInRange();
    // Every character goes off before the chosen one goes on, so at most one is active whatever
    // the scene was saved with.
    for (const Ref<Object>& p : Players) {
        if (Object* o = p.get()) o->setActive(false);
    }
    GlobalScripts::CurrPlayer = storedCharacter(engine().store(), GlobalScripts::CurrPlayer);

    // If the stored index has no entry, or the entry is empty, all characters stay off, Player
    // keeps its old value, and neither minimap nor manager is given a target.
    if (Ref<Object>* chosen = entry(Players, GlobalScripts::CurrPlayer, "Players"); chosen && *chosen) {
        Object* c = chosen->get();
        c->setActive(true);
        if (Object* map = MiniMap.get()) {
            if (auto* minimap = map->getComponent<Minimap>()) minimap->target = c;
        }
        if (Object* ui = UICanvas.get()) {
            if (auto* manager = ui->getComponent<GameplayManager>()) manager->setPlayer(c);
        }
        Player = c;
    }

    bringIntoPlayOrder(EnemyinLevels, true, authoredEnemies_);
    bringIntoPlayOrder(IntroLevels, false, authoredIntros_);
    bringIntoPlayOrder(Levels, false, authoredLevels_);
}

// Undoes bringIntoPlayOrder for all three lists, using the copy and the origin indices that each
// one recorded. A new list that is reordered at creation needs its line here too.
void MissionController::putBackAsAuthored() {
    EnemyinLevels = backToAuthored(EnemyinLevels, authoredEnemies_.from, authoredEnemies_.entries);
    IntroLevels = backToAuthored(IntroLevels, authoredIntros_.from, authoredIntros_.entries);
    Levels = backToAuthored(Levels, authoredLevels_.from, authoredLevels_.entries);
}

// Rewrites a list so that place i holds the authored entry LevelsOrder[i]. With entries A, B, C
// and order 2, 0, 1 the list becomes C, A, B and authored.from becomes 2, 0, 1. Without a handler
// it returns before recording anything, so authored stays empty.
template <class T>
void MissionController::bringIntoPlayOrder(std::vector<T>& list, bool logSteps, Authored<T>& authored) {
    const ObjectiveHandler* mh = MH.get();
    if (!mh) {
        Log::warning(
            "MissionController: no mission handler in MH; the per-mission lists keep their authored order");
        return;
    }
    // The loop overwrites the list in place, so it has to read from this copy. With order 1, 0 and
    // no copy, A, B would first become B, B and A would be lost.
    authored.entries = list;
    // Until an entry is taken from elsewhere it keeps its own place.
    authored.from.resize(list.size());
    std::iota(authored.from.begin(), authored.from.end(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A place beyond the end of LevelsOrder gets -1, which sends it through the same refusal
        // as a bad index.
        const std::int32_t from = i < mh->LevelsOrder.size() ? mh->LevelsOrder[i] : -1;
        if (logSteps) {
            Log::info("enemy lenth" + std::to_string(list.size()));
            Log::info("orders levels" + std::to_string(from));
        }
        // A refused place keeps its own entry even if another place has taken it too: order 1, -1
        // turns A, B into B, B, with from 1, 1. A then survives only in authored.entries.
        if (from < 0 || static_cast<std::size_t>(from) >= authored.entries.size()) {
            Log::error("MissionController: no authored entry " + std::to_string(from) + " for mission " +
                       std::to_string(i) + "; it keeps its authored place");
            continue;
        }
        list[i] = authored.entries[static_cast<std::size_t>(from)];
        authored.from[i] = from;
    }
}

void MissionController::onStart() {
    selectlevelstart();
    selectlevelIntro();
}

void MissionController::selectlevelstart() {
    // Without an ad manager (the game started straight in gameplay) the mission starts without an ad.
    if (MyAdsManager* ads = MyAdsManager::instance.get()) ads->ShowFullScreenAd();
    const std::int32_t index = GlobalScripts::CurrLevelIndex;
    // Checked by hand rather than through entry, so a mission without a statement leaves the label
    // as it is and logs nothing.
    if (index >= 0 && index < static_cast<std::int32_t>(Levels.size())) {
        if (Text* label = missionstatement.get()) label->text = Levels[static_cast<std::size_t>(index)];
    }
}

void MissionController::selectlevelIntro() {
    const std::int32_t index = GlobalScripts::CurrLevelIndex;
    // Only the intro directly before this one is switched off; mission 0 has no predecessor, and
    // skipping the lookup avoids an error line for index -1.
    if (index - 1 >= 0) {
        if (Ref<Object>* previous = entry(IntroLevels, index - 1, "IntroLevels"); previous && *previous) {
            (*previous)->setActive(false);
        }
    }
    if (Ref<Object>* intro = entry(IntroLevels, index, "IntroLevels"); intro && *intro)
        (*intro)->setActive(true);
    if (ObjectiveHandler* handler = ObjectiveHandler::instance.get()) handler->PreObjective();
    // Reached even when the intro or the handler is absent, so game time runs at normal speed in
    // either case.
    clock().setTimeScale(1);
}

void MissionController::selectlevel() {
    if (Ref<Object>* group = entry(EnemyinLevels, GlobalScripts::CurrLevelIndex, "EnemyinLevels");
        group && *group) {
        (*group)->setActive(true);
        Log::info((*group)->name());
    }
}

// Pauses all audio and swaps the sound_On object for sound_Off. musicBtnOff is the exact reverse,
// and the two must stay mirrored for the shown object to match the audio state.
void MissionController::musicBtnOn() {
    AudioListener::setPause(engine(), true);
    if (Object* o = sound_On.get()) o->setActive(false);
    if (Object* o = sound_Off.get()) o->setActive(true);
}

void MissionController::musicBtnOff() {
    AudioListener::setPause(engine(), false);
    if (Object* o = sound_On.get()) o->setActive(true);
    if (Object* o = sound_Off.get()) o->setActive(false);
}

std::string MissionController::GetMissionText(std::int32_t /*Mission*/) {
    // Drawn afresh on each call, so asking twice for one mission can give two different texts.
    return random().range(0, 3) == 0 ? "Good Work !" : "Nice Work!";
}

}  // namespace cb
