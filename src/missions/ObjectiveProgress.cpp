// Completing objectives: progress reports, counted deaths, the per-mission script that follows each
// completion, the objective message panel, and the report of a finished mission.
#include <string>

#include "core/GameManager_KT70.h"
#include "missions/MissionScript.h"
#include "missions/ObjectiveHandler.h"
#include "missions/PlayerCarry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

// A mission number outside the list counts as a mission with no objectives, so objectiveInForce()
// returns null for it instead of indexing past the end.
std::int32_t objectiveCount(const ObjectiveHandler& h) {
    if (h.currentLevel < 0 || h.currentLevel >= static_cast<std::int32_t>(h.AllObjectives.size())) return 0;
    return static_cast<std::int32_t>(h.AllObjectives[static_cast<std::size_t>(h.currentLevel)].All.size());
}

// Missions are numbered from zero: with 5 missions, number 3 has a successor (4 < 5) and number 4
// has none (5 < 5 fails).
bool hasNextMission(const ObjectiveHandler& h) {
    return h.currentLevel + 1 < static_cast<std::int32_t>(h.AllObjectives.size());
}

// The per-frame step takes the fade from here, and with it the change to the next objective.
void startFade(ObjectiveHandler& h) {
    // FadingOut() leaves the image's object inactive, so it has to be activated again for each
    // fade.
    if (Image* image = h.toFade.get()) image->object().setActive(true);
    h.fading = true;
    // While this is set EnemyKilled() ignores deaths. FadingIn() clears it once the image is
    // opaque, just before it swaps the objects.
    h.fadeIn = true;
    h.fadeOut = false;
}

GameManager_KT70* manager() {
    GameManager_KT70* m = GameManager_KT70::instance.get();
    if (!m)
        Log::error("ObjectiveHandler: the scene has no GameManager_KT70 to report the mission's success to");
    return m;
}

// A row that names objects the scene's missions do not have is skipped whole.
bool rowFits(const ObjectiveHandler& h, const ScriptRow& row) {
    for (const ScriptStep& step : row.steps) {
        if (step.kind != ScriptStepKind::HideEntries) continue;
        // A negative mission number becomes a huge unsigned value here, so the size test below
        // rejects it as well.
        const auto m = static_cast<std::size_t>(row.mission);
        if (m >= h.AllObjectives.size() || h.AllObjectives[m].All.empty()) return false;
        // Only the first objective's entries are checked, because HideEntries acts on that
        // objective whatever the current progress is.
        const std::vector<AssociatedObject>& entries = h.AllObjectives[m].All.front().AsociatedObjects;
        for (std::int32_t e : step.entries) {
            if (e < 0 || e >= static_cast<std::int32_t>(entries.size())) return false;
        }
    }
    return true;
}

}  // namespace

Objective* ObjectiveHandler::objectiveInForce() {
    // After the last objective Progress equals the count, so a finished mission gives null.
    // Callers rely on that to do nothing.
    if (Progress < 0 || Progress >= objectiveCount(*this)) return nullptr;
    return &AllObjectives[static_cast<std::size_t>(currentLevel)].All[static_cast<std::size_t>(Progress)];
}

void ObjectiveHandler::Progressed() {
    const std::int32_t count = objectiveCount(*this);
    // Once every objective is done nothing is in force: a late checkpoint or target changes nothing.
    if (Progress >= count) {
        Log::warning("ObjectiveHandler: progress report after mission " + std::to_string(currentLevel) +
                     " was complete; ignored");
        return;
    }
    ++Progress;
    // The script runs after the increment, so a row for progress 1 fires when objective 0 has just
    // been completed.
    level_caseScenerio();
    // With an objective still to come, the old objects stay in place until OutOfViewProcess()
    // removes them behind the opaque image. After the last one no fade is started, so the clean-up
    // happens below, at once.
    if (Progress < count) {
        startFade(*this);
        return;
    }

    // Progress equals count here, so the objective just finished is one below it: with 3
    // objectives Progress went from 2 to 3 and this takes entry 2.
    Objective& done =
        AllObjectives[static_cast<std::size_t>(currentLevel)].All[static_cast<std::size_t>(Progress - 1)];
    for (AssociatedObject& a : done.AsociatedObjects) {
        // A live spawned copy is destroyed, while an entry without one has its placed object
        // deactivated. A copy already being destroyed counts as absent. Entries without
        // DisableOnNext are left as they are.
        Object* copy = a.Instanced.get();
        if (copy && !copy->destroying()) {
            if (a.DisableOnNext) engine().destroy(copy);
        } else if (a.DisableOnNext) {
            if (Object* o = a.AObject.get()) o->setActive(false);
        }
    }
    if (GameManager_KT70* m = manager()) {
        // The argument true is passed only when the finished mission is the last in play order.
        if (hasNextMission(*this)) {
            m->OnSuccessAfter();
        } else {
            m->OnSuccessAfter(true);
        }
    }
    // Between objectives OutOfViewProcess() ends the carrying, but it returns early once no
    // objective is in force, so a mission that ends on a rescue has to do it here.
    if (done.type == ObjectiveTypes::Rescue) stopCarrying(w);
}

// Counts a death only while a Kill objective is in force, and completes the objective when the
// count runs out. Unlike Progressed(), it is driven by Enemies, which OutOfViewProcess() sets to
// the number of the objective's entries.
void ObjectiveHandler::EnemyKilled() {
    Objective* o = objectiveInForce();
    if (!o || o->type != ObjectiveTypes::Kill) return;
    // Until the change has set the next objective's count, a death belongs to no objective.
    if (fading && fadeIn) return;
    // With 3 entries the count goes 2, 1, 0, and the third death passes the test below.
    --Enemies;
    if (Enemies > 0) return;

    ++Progress;
    level_caseScenerio();
    if (Progress < objectiveCount(*this)) {
        startFade(*this);
        return;
    }
    GameManager_KT70* m = manager();
    if (hasNextMission(*this)) {
        if (m) m->OnSuccessAfter();
        Log::info("suuuuuuusssssss");
    } else {
        if (m) m->OnSuccessAfter(true);
        Log::info("suuuuuuusssssss22222222");
    }
}

// Runs each script row that matches the current mission and progress, in table order. Several rows
// can match one completion, and a kAlways row matches at any progress.
void ObjectiveHandler::level_caseScenerio() {
    for (const ScriptRow& row : missionScript()) {
        if (row.mission != currentLevel) continue;
        if (row.progress != ScriptRow::kAlways && row.progress != Progress) continue;
        if (!rowFits(*this, row)) {
            Log::warning("ObjectiveHandler: mission " + std::to_string(row.mission) +
                         " lacks the objects its script names; script step skipped");
            // Only this row is dropped; later rows for the same progress still run.
            continue;
        }
        for (const ScriptStep& step : row.steps) {
            switch (step.kind) {
                case ScriptStepKind::LogProgress:
                    Log::info("Current " + std::to_string(Progress));
                    break;
                case ScriptStepKind::Log:
                    Log::info(step.text);
                    break;
                case ScriptStepKind::Show:
                    checklastobjective(std::string(step.text));
                    break;
                case ScriptStepKind::ProgressLater:
                    // The method is called by name after the delay, so the objective then in force
                    // completes without a report from the scene. Renaming Progressed() means
                    // changing this string too.
                    invoke("Progressed", kScriptedAdvanceDelay);
                    break;
                case ScriptStepKind::HideEntries: {
                    std::vector<AssociatedObject>& entries =
                        AllObjectives[static_cast<std::size_t>(row.mission)].All.front().AsociatedObjects;
                    for (std::int32_t e : step.entries) {
                        if (Object* obj = entries[static_cast<std::size_t>(e)].AObject.get())
                            obj->setActive(false);
                    }
                    break;
                }
            }
        }
    }
}

// The text changes at once but the panel is shown later. Both delays count from this call, so the
// message stays up for 8 - 3 = 5 seconds.
void ObjectiveHandler::checklastobjective(const std::string& text) {
    if (Text* label = lastcheckpointtext.get()) label->text = text;
    invoke("on_highlightedtext", 3);
    invoke("off_highlightedtext", 8);
}

// The quick variant of checklastobjective(): the panel appears almost at once and is up for 3 -
// 0.1 = 2.9 seconds.
void ObjectiveHandler::settextontext(const std::string& settext) {
    if (Text* label = lastcheckpointtext.get()) label->text = settext;
    invoke("on_highlightedtext", 0.1f);
    invoke("off_highlightedtext", 3);
}

namespace {
void setPanel(const ObjectiveHandler& h, bool active) {
    Text* label = h.lastcheckpointtext.get();
    Object* panel = label ? label->object().parent() : nullptr;
    if (!panel) {
        Log::warning("ObjectiveHandler: no objective message panel (lastcheckpointtext and its parent)");
        return;
    }
    panel->setActive(active);
}

// Switches the placed objects of the Kill objective in force, and only those marked DisableOnNext.
// Copies held in Instanced are not touched. The objective is looked up at each call, so pausing
// and resuming act on whichever one is in force at that moment.
void setPlacedEnemies(ObjectiveHandler& h, bool active) {
    Objective* o = h.objectiveInForce();
    if (!o || o->type != ObjectiveTypes::Kill) return;
    for (AssociatedObject& a : o->AsociatedObjects) {
        if (!a.DisableOnNext) continue;
        if (Object* obj = a.AObject.get()) obj->setActive(active);
    }
}
}  // namespace

void ObjectiveHandler::on_highlightedtext() {
    setPanel(*this, true);
}
void ObjectiveHandler::off_highlightedtext() {
    setPanel(*this, false);
}
void ObjectiveHandler::Pauseenemies() {
    setPlacedEnemies(*this, false);
}
void ObjectiveHandler::Resumeenemies() {
    setPlacedEnemies(*this, true);
}

}  // namespace cb
