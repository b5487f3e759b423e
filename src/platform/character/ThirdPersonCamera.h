#pragma once
// The character pack's third-person camera: orbits its target at a distance, over a shoulder that
// comes in closer while the target's motor aims, within pitch limits, and keeps out of walls by
// sweeping a ball from the target's head to where it wants to be. Its start takes the follow target
// from the pack's hooks (CharacterPack::followTarget). The player controller turns it (orbit()); on
// its own it only follows.
#include "platform/engine/Engine.h"

namespace cb {

class ThirdPersonCamera : public Component {
  public:
    Ref<Object> target;
    // The point it orbits: this far below the top of the target's character controller, so it comes
    // down when the character crouches; `height` above the target's position when it has none.
    float belowTop = 0.3f;
    float height = 0.6f;
    float distance = 3.5f;
    float aimDistance = 2.4f;
    // From the orbit point in the view's frame: to the right (x) and up (y); tighter while aiming.
    Vec3 shoulder{0.6f, 0.2f, 0};
    Vec3 aimShoulder{0.55f, 0.15f, 0};
    // Seconds to go over to the aiming shoulder and back.
    float aimTime = 0.15f;
    // Degrees; positive pitch looks down.
    float yaw = 0;
    float pitch = 12;
    float minPitch = -40;
    float maxPitch = 70;
    // The ball it keeps clear of walls with, and how fast it moves back out once they are gone (m/s).
    float radius = 0.25f;
    float returnSpeed = 6;
    LayerMask obstacles{~(1u << 2)};

    static void describe(Type<ThirdPersonCamera>& t);

    void onStart() override;
    void onLateFrame() override;

    // Turns the view: yaw to the right, `up` degrees upward.
    void orbit(float right, float up);
    // The camera's place and view direction after its last step.
    Vec3 viewDirection() const { return object().forward(); }

  private:
    void place(bool snap);
    Vec3 pivotOf(const Object& t) const;

    float aimBlend_ = 0;
    float reach_ = -1;  // the distance it stands at now; below 0 before the first step
};

}  // namespace cb
