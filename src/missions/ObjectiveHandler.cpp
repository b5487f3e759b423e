#include "missions/ObjectiveHandler.h"

#include <string>

#include "core/GlobalScripts.h"
#include "core/MissionIndex.h"
#include "missions/MissionController.h"

namespace cb {

void ObjectiveHandler::describe(Type<ObjectiveHandler>& t) {
    t.field("AllObjectives", &ObjectiveHandler::AllObjectives)
        .field("toFade", &ObjectiveHandler::toFade)
        .field("currentLevel", &ObjectiveHandler::currentLevel)
        .field("Started", &ObjectiveHandler::Started)
        .field("Progress", &ObjectiveHandler::Progress)
        .field("Enemies", &ObjectiveHandler::Enemies)
        .field("lastcheckpointtext", &ObjectiveHandler::lastcheckpointtext)
        .field("fading", &ObjectiveHandler::fading)
        .field("fadeIn", &ObjectiveHandler::fadeIn)
        .field("fadeOut", &ObjectiveHandler::fadeOut)
        .field("LevelsOrder", &ObjectiveHandler::LevelsOrder)
        .field("AllObjectivesTemp", &ObjectiveHandler::AllObjectivesTemp)
        .field("missionobj", &ObjectiveHandler::missionobj)
        .field("Player", &ObjectiveHandler::Player)
        .field("w", &ObjectiveHandler::w)
        .op("PreObjective", &ObjectiveHandler::PreObjective)
        .op("InitObjeiveMech", &ObjectiveHandler::InitObjeiveMech)
        .op("SwitchPlayerPosition", &ObjectiveHandler::SwitchPlayerPosition)
        .op("Progressed", &ObjectiveHandler::Progressed)
        .op("EnemyKilled", &ObjectiveHandler::EnemyKilled)
        .op("level_caseScenerio", &ObjectiveHandler::level_caseScenerio)
        .op("checklastobjective", &ObjectiveHandler::checklastobjective)
        .op("settextontext", &ObjectiveHandler::settextontext)
        .op("on_highlightedtext", &ObjectiveHandler::on_highlightedtext)
        .op("off_highlightedtext", &ObjectiveHandler::off_highlightedtext)
        .op("Pauseenemies", &ObjectiveHandler::Pauseenemies)
        .op("Resumeenemies", &ObjectiveHandler::Resumeenemies)
        .op("FadingIn", &ObjectiveHandler::FadingIn)
        .op("FadingOut", &ObjectiveHandler::FadingOut)
        .op("OutOfViewProcess", &ObjectiveHandler::OutOfViewProcess);
}

void ObjectiveHandler::onCreate() {
    instance = this;
    keepMissionIndexInRange();
    if (MissionController* mc = MissionController::instance.get(); mc && mc->Player) Player = mc->Player;

    AllObjectivesTemp = AllObjectives;
    const std::int32_t count = static_cast<std::int32_t>(AllObjectivesTemp.size());
    for (std::size_t i = 0; i < AllObjectives.size(); ++i) {
        if (i >= LevelsOrder.size()) {
            Log::error("ObjectiveHandler: LevelsOrder has no entry " + std::to_string(i) + "; mission " +
                       std::to_string(i) + " keeps its authored place");
            continue;
        }
        const std::int32_t from = LevelsOrder[i];
        Log::info("i: " + std::to_string(i) + " and order: " + std::to_string(from));
        if (from < 0 || from >= count) {
            Log::error("ObjectiveHandler: LevelsOrder entry " + std::to_string(i) + " is " +
                       std::to_string(from) + ", not a mission index; mission " + std::to_string(i) +
                       " keeps its authored place");
            continue;
        }
        AllObjectives[i] = AllObjectivesTemp[static_cast<std::size_t>(from)];
    }

    currentLevel = GlobalScripts::CurrLevelIndex;
    Log::info("CurrLevelIndex " + std::to_string(currentLevel));
}

void ObjectiveHandler::onStart() {
    Started = false;
}

void ObjectiveHandler::onFrame() {
    if (!Started || !fading) return;
    if (fadeIn) {
        FadingIn();
    } else if (fadeOut) {
        FadingOut();
    }
}

Objective* ObjectiveHandler::objectiveAt(std::int32_t level, std::int32_t index) {
    if (level < 0 || level >= static_cast<std::int32_t>(AllObjectives.size())) {
        Log::error("ObjectiveHandler: the scene has no mission " + std::to_string(level));
        return nullptr;
    }
    std::vector<Objective>& all = AllObjectives[static_cast<std::size_t>(level)].All;
    if (index < 0 || index >= static_cast<std::int32_t>(all.size())) {
        Log::error("ObjectiveHandler: mission " + std::to_string(level) + " has no objective " +
                   std::to_string(index));
        return nullptr;
    }
    return &all[static_cast<std::size_t>(index)];
}

void ObjectiveHandler::applyLists(const Objective& objective) {
    for (const Ref<Object>& o : objective.AsociatedObjectsToEnable) {
        if (Object* obj = o.get(); obj && !obj->destroying()) obj->setActive(true);
    }
    for (const Ref<Object>& o : objective.AsociatedObjectsToDisable) {
        if (Object* obj = o.get(); obj && !obj->destroying()) obj->setActive(false);
    }
}

void ObjectiveHandler::PreObjective() {
    Progress = 0;
    const Objective* first = objectiveAt(currentLevel, 0);
    if (first && first->Use) applyLists(*first);
}

void ObjectiveHandler::SwitchPlayerPosition(Object* Position) {
    Object* player = Player.get();
    if (!player || player->destroying() || !Position) return;
    player->setPosition(Position->position());
}

}  // namespace cb
