// The start of play of a mission: objective 0's kill count, its spawned characters and their tuning,
// the player's place and the objective's lists.
#include <string>

#include "core/GlobalScripts.h"
#include "missions/MissionTuning.h"
#include "missions/ObjectiveHandler.h"
#include "platform/character/AIController.h"

namespace cb {

// Always starts from objective 0 of the current mission. Started, Progress and currentLevel are
// set even when that objective does not exist; the rest is then skipped.
void ObjectiveHandler::InitObjeiveMech() {
    Started = true;
    Progress = 0;
    currentLevel = GlobalScripts::CurrLevelIndex;
    Log::info("current level" + std::to_string(currentLevel));

    Objective* first = objectiveAt(currentLevel, Progress);
    if (!first) return;
    Objective& o = *first;
    // Counts list entries, placed or to be spawned: four entries make four enemies.
    if (o.type == ObjectiveTypes::Kill) Enemies = static_cast<std::int32_t>(o.AsociatedObjects.size());

    const AiDistances common = missionStartDistances(currentLevel);
    for (std::size_t i = 0; i < o.AsociatedObjects.size(); ++i) {
        AssociatedObject& a = o.AsociatedObjects[i];
        // An entry without a template is an object already placed, so there is nothing to spawn.
        if (!a.Prefab) continue;
        Object* anchor = a.AObject.get();
        if (!anchor) {
            Log::error("ObjectiveHandler: associated object " + std::to_string(i) + " of mission " +
                       std::to_string(currentLevel) + " has a template but no anchor; nothing spawned");
            continue;
        }
        Object* copy = engine().instantiate(*a.Prefab.get(), anchor->position(), anchor->rotation(), nullptr);
        a.Instanced = copy;
        if (!copy) continue;
        if (auto* ai = copy->getComponent<AIController>()) {
            Log::info("Object Created" + std::to_string(currentLevel));
            applyDistances(*ai, common);
        } else {
            // A copy without an AIController has its anchor switched on as well.
            anchor->setActive(true);
        }
    }

    // Must follow the loop: it reads the Instanced copies made there, and its per-entry distances
    // replace the common ones.
    applyTuning(o);
    if (o.SwitchPlayer) SwitchPlayerPosition(o.PositionRef.get());
    if (o.Use) applyLists(o);
}

// Gives single spawned characters their own distances. A row whose index is out of range, or whose
// copy is absent or has no AIController, is skipped and collected for one warning.
void ObjectiveHandler::applyTuning(const Objective& o) {
    std::string missing;
    for (const TuningRow& row : missionStartTuning(currentLevel)) {
        const auto index = static_cast<std::size_t>(row.index);
        Object* copy =
            index < o.AsociatedObjects.size() ? o.AsociatedObjects[index].Instanced.get() : nullptr;
        AIController* ai = copy ? copy->getComponent<AIController>() : nullptr;
        if (!ai) {
            // Builds a list such as "1, 3", with the separator only from the second index on.
            missing += (missing.empty() ? "" : ", ") + std::to_string(row.index);
            continue;
        }
        applyDistances(*ai, row.values);
    }
    if (!missing.empty()) {
        Log::warning("mission " + std::to_string(currentLevel) + " tuning: no AI character at entries " +
                     missing);
    }
}

}  // namespace cb
