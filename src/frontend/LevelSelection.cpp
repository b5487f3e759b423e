/*
 * Turns the stored unlock value into lock marks and clickable buttons, and hands a picked level to
 * the menu controller. The list is rebuilt from the store whenever the component is enabled or the
 * player goes back from a chapter, so progress made in between shows without further calls. With
 * chapters on, the chapter buttons come first, and picking one swaps them for that chapter's panel
 * of levels. The picked index travels in a shared global, which is set before the controller is
 * called.
 */
#include "frontend/LevelSelection.h"

#include <string>

#include "core/GlobalScripts.h"
#include "core/StoreKeys.h"
#include "core/StoredIndex.h"
#include "frontend/MainScene_PP.h"
#include "platform/engine/Store.h"
#include "platform/ui/Button.h"

namespace cb {
namespace {

void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}

// The entry of a per-level or per-chapter list; a list shorter than the scene's count of levels or
// chapters is reported rather than read past its end.
Object* entry(const std::vector<Ref<Object>>& list, std::size_t i, const char* name) {
    if (i < list.size()) return list[i].get();
    Log::error(std::string("LevelSelection: ") + name + " has no entry " + std::to_string(i));
    return nullptr;
}

void lock(Object* mark, Object* buttonObject, bool locked) {
    // Mark and button are handled separately, so a missing one does not keep the other from being
    // updated.
    if (mark) mark->setActive(locked);
    if (Button* b = buttonObject ? buttonObject->getComponent<Button>() : nullptr) b->interactable = !locked;
}

}  // namespace

void LevelSelection::describe(Type<LevelSelection>& t) {
    t.field("LevelLocks", &LevelSelection::LevelLocks)
        .field("Levels", &LevelSelection::Levels)
        .field("IsMissionBased", &LevelSelection::IsMissionBased)
        .field("Missions", &LevelSelection::Missions)
        .field("MissionLocks", &LevelSelection::MissionLocks)
        .field("LevelsContainer", &LevelSelection::LevelsContainer)
        .field("LevelsMissionWise", &LevelSelection::LevelsMissionWise)
        .field("UnlockedLevels", &LevelSelection::UnlockedLevels)
        .field("UnlockedMissions", &LevelSelection::UnlockedMissions)
        .field("BackMissions", &LevelSelection::BackMissions)
        .field("BackMain", &LevelSelection::BackMain)
        .op("SelectLevel", &LevelSelection::SelectLevel)
        .op("SelectMission", &LevelSelection::SelectMission)
        .op("OnBackToMissions", &LevelSelection::OnBackToMissions)
        .op("Start_", &LevelSelection::Start_);
}

void LevelSelection::onEnable() {
    setActive(BackMissions, false);
    setActive(BackMain, true);
    Start_();
}

void LevelSelection::Start_() {
    Store& store = engine().store();
    const auto levels = static_cast<std::int32_t>(Levels.size());
    // 0 to the number of levels, every one of them won; above it, the field keeps what was read.
    UnlockedLevels = storedIndex(store, StoreKeys::Unlocked, levels + 1);
    // With 5 levels, a stored 5 is written back as 4, the last index, while the field stays 5 for
    // this rebuild and can still pass a chapter threshold of 4.
    if (UnlockedLevels >= levels) store.setInt(StoreKeys::Unlocked, levels - 1);

    if (IsMissionBased) {
        UnlockedMissions = 0;
        for (std::size_t i = 0; i < Missions.size(); ++i) {
            // With thresholds 1 and 3 and UnlockedLevels 2, only 1 lies below 2, so the count is 1
            // and chapters 0 and 1 are open. A chapter without a threshold adds nothing.
            if (i < LevelsMissionWise.size() && LevelsMissionWise[i] < UnlockedLevels) ++UnlockedMissions;
        }
        for (std::size_t i = 0; i < Missions.size(); ++i) {
            // The chapter whose index equals the count is open too, so chapter 0 can be picked
            // even at a count of 0.
            lock(entry(MissionLocks, i, "MissionLocks"), Missions[i].get(),
                 static_cast<std::int32_t>(i) > UnlockedMissions);
        }
        for (const Ref<Object>& c : LevelsContainer) setActive(c, false);
        for (const Ref<Object>& m : Missions) setActive(m, true);
    } else {
        for (const Ref<Object>& l : Levels) setActive(l, true);
    }

    for (std::size_t i = 0; i < Levels.size(); ++i) {
        // The same comparison for levels: a value of 2 opens levels 0, 1 and 2. This runs with
        // chapters on as well, so the buttons inside the hidden panels are right before a panel
        // opens.
        const bool locked = static_cast<std::int32_t>(i) > UnlockedLevels;
        if (!locked) Log::info("called: " + std::to_string(i));
        lock(entry(LevelLocks, i, "LevelLocks"), Levels[i].get(), locked);
    }
}

void LevelSelection::SelectLevel(std::int32_t index) {
    // Set before OnOK, which takes no index and asks for the load itself.
    GlobalScripts::CurrLevelIndex = index;
    if (MainScene_PP* menu = MainScene_PP::instance.get()) {
        menu->OnOK();
    } else {
        Log::error("LevelSelection: no MainScene_PP in this scene to start mission " + std::to_string(index));
    }
}

void LevelSelection::SelectMission(std::int32_t index) {
    setActive(BackMissions, true);
    setActive(BackMain, false);
    // A negative index would become a huge size_t, so it is stopped here and opens no panel; one
    // past the end is logged by entry.
    if (index >= 0) {
        if (Object* c = entry(LevelsContainer, static_cast<std::size_t>(index), "LevelsContainer"))
            c->setActive(true);
    }
    for (const Ref<Object>& m : Missions) setActive(m, false);
}

void LevelSelection::OnBackToMissions() {
    setActive(BackMissions, false);
    setActive(BackMain, true);
    // With chapters on, the rebuild hides every chapter panel, so the one that was open need not
    // be remembered.
    Start_();
}

}  // namespace cb
