/*
 * Runs the tour as a chain of calls: swichposition points the intro camera at one stop, advances
 * num and schedules itself, until num passes the list. The last call swaps the cameras, shows the
 * play button and stops the clock.
 */
#include "combat/camcontroller.h"

#include "core/GameplayManager.h"
#include "core/GlobalScripts.h"
#include "missions/SmoothFollow.h"

namespace cb {

void camcontroller::describe(Type<camcontroller>& t) {
    t.field("Maincam", &camcontroller::Maincam)
        .field("introcam", &camcontroller::introcam)
        .field("campoint", &camcontroller::campoint)
        .field("camposition", &camcontroller::camposition)
        .field("num", &camcontroller::num)
        .field("currentLevel", &camcontroller::currentLevel)
        .op("swichposition", &camcontroller::swichposition)
        .op("lastcam", &camcontroller::lastcam);
}

void camcontroller::onStart() {
    currentLevel = GlobalScripts::CurrLevelIndex;
    swichposition();
}

void camcontroller::swichposition() {
    setPlayButton(false);
    // With three stops, the calls see num 0, 1 and 2, and the fourth falls through to the end. An
    // empty list or a negative num ends the tour on the first call.
    if (num >= 0 && num < static_cast<std::int32_t>(camposition.size())) {
        follow(camposition[static_cast<std::size_t>(num)]);
        num += 1;
        invoke("swichposition", 0);
        return;
    }
    if (Object* o = Maincam.get()) o->setActive(true);
    if (Object* o = introcam.get()) o->setActive(false);
    // Back to 0, so a later call runs the tour again from the first stop.
    num = 0;
    setPlayButton(true);
    clock().setTimeScale(0);
}

void camcontroller::lastcam() {
    if (Object* o = introcam.get()) o->setActive(true);
    follow(campoint);
}

// The button is reached through the manager on the object tagged UI; without one the tour still
// runs, with a warning per call.
void camcontroller::setPlayButton(bool active) {
    Object* ui = engine().findWithTag("UI");
    GameplayManager* manager = ui ? ui->getComponent<GameplayManager>() : nullptr;
    if (!manager) {
        Log::warning("camcontroller: no GameManager_KT70 on an object tagged UI");
        return;
    }
    if (Object* button = manager->playButton()) button->setActive(active);
}

void camcontroller::follow(const Ref<Object>& stop) {
    Object* cam = introcam.get();
    SmoothFollow* smooth = cam ? cam->getComponent<SmoothFollow>() : nullptr;
    if (!smooth) {
        Log::warning("camcontroller: the intro camera has no SmoothFollow");
        return;
    }
    smooth->target = stop.get();
}

}  // namespace cb
