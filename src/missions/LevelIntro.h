#pragma once
// A mission's intro: walks the intro camera over its stops, then starts the mission's first objective
// and tells the gameplay manager that play has started.
#include <cstdint>
#include <vector>

#include "missions/CamDummyDelay.h"
#include "missions/SmoothFollow.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace cb {

class LevelIntro : public Component {
  public:
    // The gameplay camera; may be unset.
    Ref<Camera> MainCam;
    // The gameplay camera's culling mask after the intro, and during it.
    LayerMask Before;
    LayerMask After;
    // The intro camera; its object carries the SmoothFollow that the stops steer.
    Ref<Camera> Cam;
    Ref<SmoothFollow> CamScript;
    // Shown while the intro runs.
    std::vector<Ref<Object>> ToEnable;
    std::vector<CamDummyDelay> CamDummies;
    // The intro camera also takes each stop's rotation.
    bool DontRotate = false;
    // Seconds from activation to the end; raised to cover every stop.
    float delay = 0;
    std::int32_t index = 0;
    float Cdelay = 0;

    static void describe(Type<LevelIntro>& t);

    void onEnable() override;

    void SwitchDummy();
    void EndIt();

  private:
    void showStop(const CamDummyDelay& stop);
};

}  // namespace cb
