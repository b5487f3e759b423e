#pragma once
// A mission intro whose camera motion is the scene's own: it only switches the gameplay camera off and
// the intro camera on for `delay` seconds, then starts play like LevelIntro.
#include <cstdint>
#include <vector>

#include "missions/CamDummyDelay.h"
#include "missions/SmoothFollow.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace cb {

class LevelIntroEdit : public Component {
  public:
    // The gameplay camera; switched off for the intro, so the scene must set it.
    Ref<Camera> MainCam;
    LayerMask Before;
    LayerMask After;
    Ref<Camera> Cam;
    Ref<SmoothFollow> CamScript;
    std::vector<Ref<Object>> ToEnable;
    std::vector<CamDummyDelay1> CamDummies;
    bool DontRotate = false;
    float delay = 0;
    std::int32_t index = 0;
    float Cdelay = 0;

    static void describe(Type<LevelIntroEdit>& t);

    void onEnable() override;

    void EndIt();
};

}  // namespace cb
