/*
 * Plays a mission intro on timers. onEnable shows the first camera stop and schedules SwitchDummy
 * for the later ones and EndIt for the finish; index holds the next stop and is shared between
 * these calls. endIntro then restores the gameplay camera's mask and starts play.
 */
#include "missions/LevelIntro.h"

#include "missions/IntroStart.h"

namespace cb {

void LevelIntro::describe(Type<LevelIntro>& t) {
    // The two op names must match the strings given to invoke in onEnable.
    t.field("MainCam", &LevelIntro::MainCam)
        .field("Before", &LevelIntro::Before)
        .field("After", &LevelIntro::After)
        .field("Cam", &LevelIntro::Cam)
        .field("CamScript", &LevelIntro::CamScript)
        .field("ToEnable", &LevelIntro::ToEnable)
        .field("CamDummies", &LevelIntro::CamDummies)
        .field("DontRotate", &LevelIntro::DontRotate)
        .field("delay", &LevelIntro::delay)
        .field("index", &LevelIntro::index)
        .field("Cdelay", &LevelIntro::Cdelay)
        .op("SwitchDummy", &LevelIntro::SwitchDummy)
        .op("EndIt", &LevelIntro::EndIt);
}

void LevelIntro::onEnable() {
    if (Camera* main = MainCam.get()) main->cullingMask = After;
    index = 0;
    Cdelay = 0;
    Camera* cam = Cam.get();
    CamScript = cam ? cam->getComponent<SmoothFollow>() : nullptr;
    if (!CamScript) Log::warning("LevelIntro: the intro camera has no SmoothFollow");

    Object* first = CamDummies.empty() ? nullptr : CamDummies.front().CamDummy.get();
    if (!first)
        Log::error("LevelIntro: " + object().path() + " has no first camera stop; the camera stays put");
    if (SmoothFollow* follow = CamScript.get(); follow && first) follow->target = first;
    if (cam && first && DontRotate) cam->object().setRotation(first->rotation());
    setAllActive(ToEnable, true);
    if (first) first->setActive(true);
    if (cam) cam->object().setActive(true);
    // Stop 0 is already showing, so the first SwitchDummy moves on to stop 1.
    index = 1;

    if (CamDummies.size() >= 2) {
        float sum = 0;
        for (const CamDummyDelay& stop : CamDummies) {
            sum += stop.delay;
            Cdelay += stop.delay;
            // Cdelay is a running total: delays of 2, 3 and 4 s give switches at 2, 5 and 9 s. The
            // last one finds index 3 past the end and does nothing.
            invoke("SwitchDummy", Cdelay);
        }
        // For those delays the sum is 9, so a delay of 5 becomes 10 and the last stop gets its
        // full time; a delay of 9 or more stays.
        if (delay < sum) delay = sum + 1;
    }
    Log::info(" End it play");
    invoke("EndIt", delay);
}

void LevelIntro::SwitchDummy() {
    if (index < 0 || index >= static_cast<std::int32_t>(CamDummies.size())) return;
    showStop(CamDummies[static_cast<std::size_t>(index)]);
    index += 1;
}

void LevelIntro::showStop(const CamDummyDelay& stop) {
    Object* node = stop.CamDummy.get();
    if (!node) {
        Log::warning("LevelIntro: a camera stop of " + object().path() + " has no node");
        return;
    }
    if (SmoothFollow* follow = CamScript.get()) follow->target = node;
    if (Camera* cam = Cam.get(); cam && DontRotate) cam->object().setRotation(node->rotation());
    // Earlier stops stay active until endIntro switches them all off.
    node->setActive(true);
}

void LevelIntro::EndIt() {
    // False leaves the active state of the gameplay camera's object alone; only its mask is
    // restored.
    endIntro(*this, false);
}

}  // namespace cb
