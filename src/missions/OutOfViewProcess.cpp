// The change from one objective to the next behind a full-screen fade: the image fades in, the old
// objective's objects give way to the next one's while it covers the screen, and it fades out again.
#include <sstream>
#include <string>

#include "missions/MissionTuning.h"
#include "missions/ObjectiveHandler.h"
#include "missions/PlayerCarry.h"
#include "platform/character/AIController.h"
#include "platform/ui/Image.h"

namespace cb {
namespace {

constexpr std::nullopt_t _ = std::nullopt;

// Objective 1 of mission 4 replaces some of the common values of the change.
// Columns: sight, notice, friend-hurt, min stand, max stand.
const TuningRow kMission4Objective1[] = {
    {0, {_, _, _, _, 30}}, {1, {_, _, _, _, 30}}, {2, {_, _, 25, _, 30}}, {3, {_, _, 15, _, _}},
    {4, {_, _, 20, _, _}}, {5, {_, _, 20, _, _}}, {8, {_, _, 20, _, _}},
};

struct ChangeTuning {
    std::int32_t level;
    std::int32_t progress;  // the objective that begins
    std::span<const TuningRow> rows;
};
const ChangeTuning kChangeTuning[] = {{4, 1, kMission4Objective1}};

// What every AI character spawned by a change of objective gets first.
AiDistances changeDistances(std::int32_t level) {
    return {25, 10, 10, 4, level == 4 ? 10.0f : 20.0f};
}

std::span<const TuningRow> changeTuning(std::int32_t level, std::int32_t progress) {
    for (const ChangeTuning& t : kChangeTuning) {
        if (t.level == level && t.progress == progress) return t.rows;
    }
    return {};
}

std::string opacityText(float a) {
    std::ostringstream s;
    s << a;
    return s.str();
}

bool live(const Ref<Object>& o) {
    const Object* obj = o.get();
    return obj && !obj->destroying();
}

void removeObjects(Engine& engine, Objective& done) {
    for (AssociatedObject& a : done.AsociatedObjects) {
        if (!a.DisableOnNext) continue;
        if (a.Prefab) {
            if (live(a.Instanced)) engine.destroy(a.Instanced.get());
        } else if (Object* o = a.AObject.get()) {
            o->setActive(false);
        }
    }
}

void spawnObjects(Engine& engine, Objective& next, std::int32_t level) {
    const AiDistances common = changeDistances(level);
    for (std::size_t i = 0; i < next.AsociatedObjects.size(); ++i) {
        AssociatedObject& a = next.AsociatedObjects[i];
        Object* anchor = a.AObject.get();
        if (!a.Prefab) {
            if (anchor) anchor->setActive(true);
            continue;
        }
        if (!anchor) {
            Log::error("ObjectiveHandler: associated object " + std::to_string(i) + " of mission " +
                       std::to_string(level) + " has a template but no anchor; nothing spawned");
            continue;
        }
        Object* copy = engine.instantiate(*a.Prefab.get(), anchor->position(), anchor->rotation(), nullptr);
        a.Instanced = copy;
        if (auto* ai = copy ? copy->getComponent<AIController>() : nullptr) applyDistances(*ai, common);
    }
}

void tune(const Objective& next, std::int32_t level, std::int32_t progress) {
    std::string missing;
    for (const TuningRow& row : changeTuning(level, progress)) {
        const auto index = static_cast<std::size_t>(row.index);
        Object* copy =
            index < next.AsociatedObjects.size() ? next.AsociatedObjects[index].Instanced.get() : nullptr;
        AIController* ai = copy ? copy->getComponent<AIController>() : nullptr;
        if (!ai) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(row.index);
            continue;
        }
        applyDistances(*ai, row.values);
    }
    if (!missing.empty()) {
        Log::warning("mission " + std::to_string(level) + " objective " + std::to_string(progress) +
                     " tuning: no AI character at entries " + missing);
    }
}

}  // namespace

void ObjectiveHandler::FadingIn() {
    Image* image = toFade.get();
    if (!image) {
        // Without the image the change still has to happen, or the mission could not go on.
        Log::error("ObjectiveHandler: no toFade image; the objective changes without a fade");
        fading = fadeIn = fadeOut = false;
        OutOfViewProcess();
        return;
    }
    Log::info("in: " + opacityText(image->color.a));
    if (image->color.a >= 1) {
        fadeIn = false;
        fadeOut = true;
        OutOfViewProcess();
        return;
    }
    image->color.a += clock().deltaTime();
}

void ObjectiveHandler::FadingOut() {
    Image* image = toFade.get();
    if (!image) {
        fading = fadeIn = fadeOut = false;
        return;
    }
    Log::info("out: " + opacityText(image->color.a));
    if (image->color.a <= 0) {
        fadeOut = fading = fadeIn = false;
        image->object().setActive(false);
        return;
    }
    image->color.a -= clock().deltaTime();
}

void ObjectiveHandler::OutOfViewProcess() {
    // A completion during the fade may have finished the mission, which has tidied up after itself.
    Objective* next = objectiveInForce();
    if (!next) return;
    Objective* done = Progress >= 1 ? objectiveAt(currentLevel, Progress - 1) : nullptr;

    if (done) removeObjects(engine(), *done);
    spawnObjects(engine(), *next, currentLevel);
    tune(*next, currentLevel, Progress);
    if (next->type == ObjectiveTypes::Kill)
        Enemies = static_cast<std::int32_t>(next->AsociatedObjects.size());
    if (done && done->type == ObjectiveTypes::Rescue) {
        stopCarrying(w);
    } else if (done && done->type == ObjectiveTypes::Secure) {
        startCarrying(w);
    }
    if (next->SwitchPlayer) SwitchPlayerPosition(next->PositionRef.get());
    if (next->Use) applyLists(*next);
}

}  // namespace cb
