#pragma once
// The mission handler: holds every mission as authored, brings them into play order, starts the current
// mission's first objective, counts progress and kills, changes objectives behind a fade, shows the
// objective messages and reports the mission's success.
#include <cstdint>
#include <string>
#include <vector>

#include "missions/Level.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

class ObjectiveHandler : public Component {
  public:
    static inline Ref<ObjectiveHandler> instance;

    // All missions; after creation entry i is the mission played as number i.
    std::vector<Level> AllObjectives;
    // The full-screen image that covers the change between objectives.
    Ref<Image> toFade;
    // The mission being played: a copy of CurrLevelIndex.
    std::int32_t currentLevel = 0;
    // The first objective has been set up; fades run only while this holds.
    bool Started = false;
    // The objective in force, which is also the number of objectives completed.
    std::int32_t Progress = 0;
    // Kills still needed for the Kill objective in force.
    std::int32_t Enemies = 0;
    // The objective message label; its parent is the panel that is shown and hidden.
    Ref<Text> lastcheckpointtext;
    bool fading = false;
    bool fadeIn = false;
    bool fadeOut = false;
    // Play order: entry i is the authored index of the mission played as number i.
    std::vector<std::int32_t> LevelsOrder;
    // The missions in authored order, kept after the reordering.
    std::vector<Level> AllObjectivesTemp;
    std::vector<Ref<Object>> missionobj;
    // The selected player character, taken from the mission controller.
    Ref<Object> Player;
    // The player's weapon slot saved while it carries someone.
    std::int32_t w = 0;

    static void describe(Type<ObjectiveHandler>& t);

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    void PreObjective();
    void InitObjeiveMech();
    void SwitchPlayerPosition(Object* Position);
    void Progressed();
    void EnemyKilled();
    void level_caseScenerio();
    void checklastobjective(const std::string& text);
    void settextontext(const std::string& settext);
    void on_highlightedtext();
    void off_highlightedtext();
    void Pauseenemies();
    void Resumeenemies();
    void FadingIn();
    void FadingOut();
    void OutOfViewProcess();

    // Objective `index` of mission `level`, or null (with an error line) when the scene has no such one.
    Objective* objectiveAt(std::int32_t level, std::int32_t index);
    // Objective `Progress` of the current mission, or null.
    Objective* objectiveInForce();
    // Activates the existing entries of the enable list, then deactivates those of the disable list.
    static void applyLists(const Objective& objective);

  private:
    // The missions back in the order of the file, for writing the scene.
    void putBackAsAuthored();
    // Whether the first objective has been set up, so a report can count; says so when it has not.
    bool setUp(const char* report) const;
    // A copy of the entry's template at its anchor's place, kept in Instanced; null (with an error line)
    // when the entry has no anchor.
    Object* spawnCopy(AssociatedObject& a, std::size_t entry);

    // Mission i of AllObjectives came from AllObjectivesTemp[playedFrom_[i]] (PlayOrder.h).
    std::vector<std::int32_t> playedFrom_;
};

}  // namespace cb
