/*
 * Runs the objectives of the current mission. PreObjective prepares the scene during the intro,
 * and InitObjeiveMech sets up objective 0 and opens the handler to reports. Progressed and
 * EnemyKilled then advance Progress, run the mission script and either start a fade or report
 * success. The fade is stepped by onFrame, and at full opacity OutOfViewProcess clears the
 * finished objective and spawns the next. Progress is thus both the number of objectives completed
 * and the index of the one in force, and it moves ahead of the scene while the screen is still
 * fading.
 */
#include "missions/ObjectiveHandler.h"

#include <numeric>
#include <sstream>
#include <string>

#include "core/GameplayManager.h"
#include "core/GlobalScripts.h"
#include "core/MissionIndex.h"
#include "missions/MissionController.h"
#include "missions/MissionScript.h"
#include "missions/MissionTuning.h"
#include "missions/PlayOrder.h"
#include "missions/PlayerCarry.h"
#include "platform/character/AIController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

// Gives 0 for a mission the scene does not have, so the callers' comparisons with Progress treat
// it as having nothing left to do.
std::int32_t objectiveCount(const ObjectiveHandler& h) {
    if (h.currentLevel < 0 || h.currentLevel >= static_cast<std::int32_t>(h.AllObjectives.size())) return 0;
    return static_cast<std::int32_t>(h.AllObjectives[static_cast<std::size_t>(h.currentLevel)].All.size());
}

bool hasNextMission(const ObjectiveHandler& h) {
    return h.currentLevel + 1 < static_cast<std::int32_t>(h.AllObjectives.size());
}

// An object already marked for destruction can still be reached through its reference, so being
// non-null is not enough.
bool live(const Ref<Object>& o) {
    const Object* obj = o.get();
    return obj && !obj->destroying();
}

// The spawned copies of an objective's associated objects, by entry; null where there is none.
std::vector<Object*> copiesOf(const Objective& o) {
    // Holds one slot per entry, including empty ones, because tuning rows address characters by
    // entry number.
    std::vector<Object*> copies;
    copies.reserve(o.AsociatedObjects.size());
    for (const AssociatedObject& a : o.AsociatedObjects) copies.push_back(a.Instanced.get());
    return copies;
}

// The per-frame step takes the fade from here, and with it the change to the next objective.
void startFade(ObjectiveHandler& h) {
    // The flags are set even without an image; FadingIn then makes the change at once instead of
    // fading.
    if (Image* image = h.toFade.get()) image->object().setActive(true);
    h.fading = true;
    h.fadeIn = true;
    h.fadeOut = false;
}

// Logs when there is no manager and returns null, so callers have to test the result; Progress has
// already moved on by then.
GameplayManager* manager(const Engine& engine) {
    GameplayManager* m = GameplayManager::of(engine);
    if (!m)
        Log::error("ObjectiveHandler: the scene has no GameManager_KT70 to report the mission's success to");
    return m;
}

// A row that names objects the scene's missions do not have is skipped whole.
bool rowFits(const ObjectiveHandler& h, const ScriptRow& row) {
    // Tests the whole row before any step runs, so a row never takes effect in part. Mission 13
    // hides entries 2 and 3: with only three entries, 3 is out of range, and entry 2 stays visible
    // as well.
    for (const ScriptStep& step : row.steps) {
        if (step.kind != ScriptStepKind::HideEntries) continue;
        const auto m = static_cast<std::size_t>(row.mission);
        if (m >= h.AllObjectives.size() || h.AllObjectives[m].All.empty()) return false;
        const std::vector<AssociatedObject>& entries = h.AllObjectives[m].All.front().AsociatedObjects;
        for (std::int32_t e : step.entries) {
            if (e < 0 || e >= static_cast<std::int32_t>(entries.size())) return false;
        }
    }
    return true;
}

// The panel is the parent of the label's object, so moving the label in the scene's hierarchy
// changes what is shown and hidden.
void setPanel(const ObjectiveHandler& h, bool active) {
    Text* label = h.lastcheckpointtext.get();
    Object* panel = label ? label->object().parent() : nullptr;
    if (!panel) {
        Log::warning("ObjectiveHandler: no objective message panel (lastcheckpointtext and its parent)");
        return;
    }
    panel->setActive(active);
}

// Switches the placed objects of a Kill objective, and only those marked DisableOnNext. Spawned
// copies are reached through Instanced and are not touched here.
void setPlacedEnemies(ObjectiveHandler& h, bool active) {
    Objective* o = h.objectiveInForce();
    if (!o || o->type != ObjectiveTypes::Kill) return;
    for (AssociatedObject& a : o->AsociatedObjects) {
        if (!a.DisableOnNext) continue;
        if (Object* obj = a.AObject.get()) obj->setActive(active);
    }
}

std::string opacityText(float a) {
    // A stream prints 0.5 where std::to_string would give 0.500000.
    std::ostringstream s;
    s << a;
    return s.str();
}

// The completed objective's objects give way when the next one begins.
void removeObjects(Engine& engine, Objective& done) {
    // What gives way depends on the entry: with a template the spawned copy is destroyed, without
    // one the placed object is switched off. Entries not marked DisableOnNext stay in the scene.
    for (AssociatedObject& a : done.AsociatedObjects) {
        if (!a.DisableOnNext) continue;
        if (a.Prefab) {
            if (live(a.Instanced)) engine.destroy(a.Instanced.get());
        } else if (Object* o = a.AObject.get()) {
            o->setActive(false);
        }
    }
}

}  // namespace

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
        .op("OutOfViewProcess", &ObjectiveHandler::OutOfViewProcess)
        .authored(&ObjectiveHandler::putBackAsAuthored);
}

void ObjectiveHandler::onCreate() {
    instance = this;
    keepMissionIndexInRange();
    // Taken over only when the controller has been created already and has picked a character;
    // otherwise Player keeps the value it was loaded with.
    if (MissionController* mc = MissionController::instance.get(); mc && mc->Player) Player = mc->Player;

    // The loop below overwrites AllObjectives in place, so it reads from this copy, which
    // putBackAsAuthored also needs later.
    AllObjectivesTemp = AllObjectives;
    const std::int32_t count = static_cast<std::int32_t>(AllObjectivesTemp.size());
    playedFrom_.resize(AllObjectives.size());
    // Each mission starts out as its own origin, so places the loop skips are already recorded
    // correctly.
    std::iota(playedFrom_.begin(), playedFrom_.end(), 0);
    // For three missions A, B, C and LevelsOrder 1, 5, 0, mission 0 plays B, the 5 is refused so
    // mission 1 keeps B, and mission 2 plays A. playedFrom_ ends as 1, 1, 0.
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
        playedFrom_[i] = from;
    }

    currentLevel = GlobalScripts::CurrLevelIndex;
    Log::info("CurrLevelIndex " + std::to_string(currentLevel));
}

void ObjectiveHandler::putBackAsAuthored() {
    // Empty means no reordering was recorded, so AllObjectives is still as authored and must be
    // left alone.
    if (playedFrom_.empty()) return;
    AllObjectives = backToAuthored(AllObjectives, playedFrom_, AllObjectivesTemp);
    // Made from AllObjectives at creation: a file has nothing to say in it.
    AllObjectivesTemp.clear();
}

void ObjectiveHandler::onStart() {
    // Started is a registered field and could be loaded as true; clearing it keeps reports shut
    // out until InitObjeiveMech runs.
    Started = false;
}

void ObjectiveHandler::onFrame() {
    // Does one fade step per frame. When FadingIn turns the fade round, FadingOut takes its first
    // step in the next frame.
    if (!Started || !fading) return;
    if (fadeIn) {
        FadingIn();
    } else if (fadeOut) {
        FadingOut();
    }
}

// Returns a pointer into AllObjectives, or null after logging which index was bad. The pointer
// holds only while those vectors are not resized.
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

// Enabling comes first, so an object named in both lists ends up switched off.
void ObjectiveHandler::applyLists(const Objective& objective) {
    for (const Ref<Object>& o : objective.AsociatedObjectsToEnable) {
        if (Object* obj = o.get(); obj && !obj->destroying()) obj->setActive(true);
    }
    for (const Ref<Object>& o : objective.AsociatedObjectsToDisable) {
        if (Object* obj = o.get(); obj && !obj->destroying()) obj->setActive(false);
    }
}

// Called while the intro is being shown. It only resets Progress and applies the first objective's
// lists; spawning and counting wait for InitObjeiveMech, which applies the same lists again.
void ObjectiveHandler::PreObjective() {
    Progress = 0;
    const Objective* first = objectiveAt(currentLevel, 0);
    if (first && first->Use) applyLists(*first);
}

// Only the position is copied, so the player keeps the direction it was facing.
void ObjectiveHandler::SwitchPlayerPosition(Object* Position) {
    Object* player = Player.get();
    if (!player || player->destroying() || !Position) return;
    player->setPosition(Position->position());
}

bool ObjectiveHandler::setUp(const char* report) const {
    // Until the intro's end has set up objective 0 nothing is in force: a report now would complete it
    // unearned and have its objects spawned a second time by the change that followed.
    if (Started) return true;
    Log::warning(std::string("ObjectiveHandler: ") + report + " before mission " +
                 std::to_string(currentLevel) + " was set up; ignored");
    return false;
}

// Null when the mission does not exist or when Progress has reached the number of objectives. Once
// the test passes, the count is above 0, which also proves currentLevel is a valid index for the
// line below.
Objective* ObjectiveHandler::objectiveInForce() {
    if (Progress < 0 || Progress >= objectiveCount(*this)) return nullptr;
    return &AllObjectives[static_cast<std::size_t>(currentLevel)].All[static_cast<std::size_t>(Progress)];
}

// Spawns the entry's template at the position and rotation of its placed object and remembers the
// copy in Instanced. The caller must have checked Prefab, which is dereferenced here without a
// test.
Object* ObjectiveHandler::spawnCopy(AssociatedObject& a, std::size_t entry) {
    Object* anchor = a.AObject.get();
    if (!anchor) {
        Log::error("ObjectiveHandler: associated object " + std::to_string(entry) + " of mission " +
                   std::to_string(currentLevel) + " has a template but no anchor; nothing spawned");
        return nullptr;
    }
    Object* copy = engine().instantiate(*a.Prefab.get(), anchor->position(), anchor->rotation(), nullptr);
    a.Instanced = copy;
    return copy;
}

// Sets up objective 0 and marks the mission as started, without a fade. Spawning, common
// distances, individual tuning, player position and object lists follow in that order, as they do
// in OutOfViewProcess.
void ObjectiveHandler::InitObjeiveMech() {
    Started = true;
    Progress = 0;
    currentLevel = GlobalScripts::CurrLevelIndex;
    Log::info("current level" + std::to_string(currentLevel));

    Objective* first = objectiveAt(currentLevel, Progress);
    if (!first) return;
    Objective& o = *first;
    // Counts entries, not successful spawns: four entries need four kills even if one copy could
    // not be made.
    if (o.type == ObjectiveTypes::Kill) Enemies = static_cast<std::int32_t>(o.AsociatedObjects.size());

    const AiDistances common = missionStartDistances(currentLevel);
    for (std::size_t i = 0; i < o.AsociatedObjects.size(); ++i) {
        AssociatedObject& a = o.AsociatedObjects[i];
        if (!a.Prefab) continue;
        Object* copy = spawnCopy(a, i);
        if (!copy) continue;
        if (auto* ai = copy->getComponent<AIController>()) {
            Log::info("Object Created" + std::to_string(currentLevel));
            applyDistances(*ai, common);
        } else if (Object* anchor = a.AObject.get()) {
            // Reached only for a copy without an AIController: its placed object is switched on
            // beside it, while an AI character's placed object is left as it was.
            anchor->setActive(true);
        }
    }

    // Has to follow the loop, since it looks the copies up through Instanced and its values must
    // land on top of the common ones.
    tuneCharacters(copiesOf(o), missionStartTuning(currentLevel),
                   "mission " + std::to_string(currentLevel) + " tuning");
    if (o.SwitchPlayer) SwitchPlayerPosition(o.PositionRef.get());
    // Applied last, so the lists have the final say over objects the loop has just switched on.
    if (o.Use) applyLists(o);
}

// Completes the objective in force, whatever its type. With three objectives, the first two
// reports each start a fade, and the third brings Progress to 3 and reports the mission's success.
void ObjectiveHandler::Progressed() {
    if (!setUp("progress report")) return;
    const std::int32_t count = objectiveCount(*this);
    // Once every objective is done nothing is in force: a late checkpoint or target changes nothing.
    if (Progress >= count) {
        Log::warning("ObjectiveHandler: progress report after mission " + std::to_string(currentLevel) +
                     " was complete; ignored");
        return;
    }
    // Raised before the script runs, because the script's rows are keyed by the new value.
    ++Progress;
    level_caseScenerio();
    if (Progress < count) {
        startFade(*this);
        return;
    }

    // Progress now equals the count, so this is the last objective; the count was above 0 or the
    // check above would have returned.
    Objective& done =
        AllObjectives[static_cast<std::size_t>(currentLevel)].All[static_cast<std::size_t>(Progress - 1)];
    // With no objective to follow, OutOfViewProcess returns early and never clears these objects,
    // so it is done here. A live copy is destroyed if marked, and an entry without one has its
    // placed object switched off.
    for (AssociatedObject& a : done.AsociatedObjects) {
        Object* copy = a.Instanced.get();
        if (copy && !copy->destroying()) {
            if (a.DisableOnNext) engine().destroy(copy);
        } else if (a.DisableOnNext) {
            if (Object* o = a.AObject.get()) o->setActive(false);
        }
    }
    if (GameplayManager* m = manager(engine())) {
        if (hasNextMission(*this)) {
            m->OnSuccessAfter();
        } else {
            // The argument is passed only after the last mission of the scene.
            m->OnSuccessAfter(true);
        }
    }
    if (done.type == ObjectiveTypes::Rescue) stopCarrying(w);
}

// Counts a death toward a Kill objective; under any other type it is ignored. From Enemies at 3,
// two deaths merely lower the count, and the third completes the objective the way Progressed
// does.
void ObjectiveHandler::EnemyKilled() {
    if (!setUp("kill")) return;
    Objective* o = objectiveInForce();
    if (!o || o->type != ObjectiveTypes::Kill) return;
    // Until the change has set the next objective's count, a death belongs to no objective.
    if (fading && fadeIn) return;
    --Enemies;
    if (Enemies > 0) return;

    ++Progress;
    level_caseScenerio();
    if (Progress < objectiveCount(*this)) {
        startFade(*this);
        return;
    }
    GameplayManager* m = manager(engine());
    if (hasNextMission(*this)) {
        if (m) m->OnSuccessAfter();
        Log::info("suuuuuuusssssss");
    } else {
        if (m) m->OnSuccessAfter(true);
        Log::info("suuuuuuusssssss22222222");
    }
}

// Runs every table row of this mission that is marked kAlways or matches the current Progress.
// Both callers raise Progress first, so a row for 1 runs when objective 0 has just been completed.
void ObjectiveHandler::level_caseScenerio() {
    for (const ScriptRow& row : missionScript()) {
        if (row.mission != currentLevel) continue;
        if (row.progress != ScriptRow::kAlways && row.progress != Progress) continue;
        if (!rowFits(*this, row)) {
            Log::warning("ObjectiveHandler: mission " + std::to_string(row.mission) +
                         " lacks the objects its script names; script step skipped");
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
                    // Only scheduled, so the remaining steps and the caller finish before Progress
                    // moves again. The later call passes the same checks as any other report.
                    invoke("Progressed", kScriptedAdvanceDelay);
                    break;
                case ScriptStepKind::HideEntries: {
                    // rowFits has already confirmed the mission, its first objective and each
                    // entry number, so nothing is checked again here.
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

// The text changes at once, but the panel opens after 3 seconds and closes after 8, leaving the
// message up for 5.
void ObjectiveHandler::checklastobjective(const std::string& text) {
    if (Text* label = lastcheckpointtext.get()) label->text = text;
    invoke("on_highlightedtext", 3);
    invoke("off_highlightedtext", 8);
}

// The quick variant: the panel opens after 0.1 seconds and closes after 3, so the text is up for
// about 2.9.
void ObjectiveHandler::settextontext(const std::string& settext) {
    if (Text* label = lastcheckpointtext.get()) label->text = settext;
    invoke("on_highlightedtext", 0.1f);
    invoke("off_highlightedtext", 3);
}

void ObjectiveHandler::on_highlightedtext() {
    setPanel(*this, true);
}
void ObjectiveHandler::off_highlightedtext() {
    setPanel(*this, false);
}
// Takes the placed enemies of the Kill objective in force off the scene; Resumeenemies picks them
// by the same rule. If the objective changes in between, the second call works on a different set.
void ObjectiveHandler::Pauseenemies() {
    setPlacedEnemies(*this, false);
}
void ObjectiveHandler::Resumeenemies() {
    setPlacedEnemies(*this, true);
}

// One step toward an opaque screen. Opacity grows by the frame time, so going from 0 to 1 takes
// about a second of clock time, roughly 50 frames at 0.02.
void ObjectiveHandler::FadingIn() {
    Image* image = toFade.get();
    if (!image) {
        // Without the image the change still has to happen, or the mission could not go on.
        Log::error("ObjectiveHandler: no toFade image; the objective changes without a fade");
        // The flags are cleared first so that the change is made once and onFrame has nothing
        // further to do.
        fading = fadeIn = fadeOut = false;
        OutOfViewProcess();
        return;
    }
    Log::info("in: " + opacityText(image->color.a));
    // Tested before the step is added, so the change waits for the frame after the image became
    // opaque. At 0.99 plus 0.02 the value overshoots to 1.01, which is why this is not a test for
    // equality.
    if (image->color.a >= 1) {
        fadeIn = false;
        fadeOut = true;
        OutOfViewProcess();
        return;
    }
    image->color.a += clock().deltaTime();
}

// The way back, at the same rate. The objective has already changed by now, so a missing image
// only means ending the fade.
void ObjectiveHandler::FadingOut() {
    Image* image = toFade.get();
    if (!image) {
        fading = fadeIn = fadeOut = false;
        return;
    }
    Log::info("out: " + opacityText(image->color.a));
    // The last step can land slightly below 0. The image's object is then switched off until
    // startFade turns it on again.
    if (image->color.a <= 0) {
        fadeOut = fading = fadeIn = false;
        image->object().setActive(false);
        return;
    }
    image->color.a -= clock().deltaTime();
}

// Swaps the finished objective's objects for those of the one now in force, while the screen is
// covered.
void ObjectiveHandler::OutOfViewProcess() {
    // A completion during the fade may have finished the mission, which has tidied up after itself.
    Objective* next = objectiveInForce();
    if (!next) return;
    // Progress was raised when the fade began, so at Progress 2 objective 1 is the finished one
    // and objective 2 is being set up.
    Objective* done = Progress >= 1 ? objectiveAt(currentLevel, Progress - 1) : nullptr;

    // Removal comes before set-up: a placed object used by both objectives is switched off here
    // and on again in the loop, and the other order would leave it off.
    if (done) removeObjects(engine(), *done);
    const AiDistances common = objectiveChangeDistances(currentLevel);
    for (std::size_t i = 0; i < next->AsociatedObjects.size(); ++i) {
        AssociatedObject& a = next->AsociatedObjects[i];
        // Without a template, the placed object itself is what the objective uses, so it is
        // switched on and there is nothing to tune.
        if (!a.Prefab) {
            if (Object* anchor = a.AObject.get()) anchor->setActive(true);
            continue;
        }
        Object* copy = spawnCopy(a, i);
        if (auto* ai = copy ? copy->getComponent<AIController>() : nullptr) applyDistances(*ai, common);
    }
    // Follows the loop so that individual values replace the common ones; reading the copies
    // earlier would also miss those not yet spawned.
    tuneCharacters(
        copiesOf(*next), objectiveChangeTuning(currentLevel, Progress),
        "mission " + std::to_string(currentLevel) + " objective " + std::to_string(Progress) + " tuning");
    // Enemies gets its new count here, at the end of the fade-in, which is why EnemyKilled ignores
    // deaths until then.
    if (next->type == ObjectiveTypes::Kill)
        Enemies = static_cast<std::int32_t>(next->AsociatedObjects.size());
    // Carrying depends on what was just finished: Secure starts it, Rescue ends it, and a finished
    // Kill objective leaves it as it is.
    if (done && done->type == ObjectiveTypes::Rescue) {
        stopCarrying(w);
    } else if (done && done->type == ObjectiveTypes::Secure) {
        startCarrying(w);
    }
    if (next->SwitchPlayer) SwitchPlayerPosition(next->PositionRef.get());
    if (next->Use) applyLists(*next);
}

}  // namespace cb
