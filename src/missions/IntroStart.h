#pragma once
// What both kinds of mission intro do at their ends.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace cb {

// Switches every existing entry on or off.
void setAllActive(const std::vector<Ref<Object>>& objects, bool active);

// The mission's first objective is set up first, then the gameplay manager enters play.
void startMissionPlay(Engine& engine);

// The end of an intro (LevelIntro, LevelIntroEdit): the gameplay camera gets its mask back (and comes
// back on when the intro had switched it off), the stops, the intro camera and the shown objects go
// off, play starts, and last the intro's own object goes off.
template <class Intro>
void endIntro(Intro& intro, bool showMainCam) {
    if (Camera* main = intro.MainCam.get()) {
        main->cullingMask = intro.Before;
        if (showMainCam) main->object().setActive(true);
    }
    for (const auto& stop : intro.CamDummies) {
        if (Object* node = stop.CamDummy.get()) node->setActive(false);
    }
    if (Camera* cam = intro.Cam.get()) cam->object().setActive(false);
    setAllActive(intro.ToEnable, false);
    Log::info(" Initiate Play= ");
    startMissionPlay(intro.engine());
    intro.object().setActive(false);
}

}  // namespace cb
