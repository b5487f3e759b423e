#pragma once
// The mission list: one button per mission, locked above the saved unlock count, optionally grouped
// into chapters; a pick goes to the menu controller, which loads the gameplay scene.
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class LevelSelection : public Component {
  public:
    // Per level: its lock mark and its button (the index is the mission).
    std::vector<Ref<Object>> LevelLocks;
    std::vector<Ref<Object>> Levels;
    bool IsMissionBased = false;
    // Per chapter: its button, its lock mark, the panel of its level buttons, and a level index that
    // opens the next chapter once it lies below the unlocked count.
    std::vector<Ref<Object>> Missions;
    std::vector<Ref<Object>> MissionLocks;
    std::vector<Ref<Object>> LevelsContainer;
    std::vector<std::int32_t> LevelsMissionWise;
    // "Unlocked" as read, and the number of opened chapters.
    std::int32_t UnlockedLevels = 0;
    std::int32_t UnlockedMissions = 0;
    Ref<Object> BackMissions;
    Ref<Object> BackMain;

    static void describe(Type<LevelSelection>& t);
    void onEnable() override;

    void SelectLevel(std::int32_t index);
    void SelectMission(std::int32_t index);
    void OnBackToMissions();
    // Rebuilds the list from the store.
    void Start_();
};

}  // namespace cb
