#pragma once
// The follow camera of every scripted camera: trails its target at a distance and height, with damped
// yaw and height. The camera tour and the mission intros steer it by changing `target`.
#include <cstdint>

#include "platform/engine/Engine.h"

namespace cb {

// When the camera moves: once per frame after all frame updates, or once per physics step.
enum class SmoothFollowUpdateMode : std::int32_t { Late = 0, Fixed = 1 };

class SmoothFollow : public Component {
  public:
    Ref<Object> target;
    // Added to the target's position to get the point looked at.
    Vec3 offset;
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;
    // Yaw offset in degrees added to the target's yaw.
    float X = 0;
    float Y = 0;
    SmoothFollowUpdateMode Mode = SmoothFollowUpdateMode::Late;

    static void describe(Type<SmoothFollow>& t);

    void onLateFrame() override;
    void onPhysicsStep() override;

    // Does nothing: the camera is steered through `target` alone.
    void CameraSwitch(Object* setcam, float setdistance, float setheight);

  private:
    void follow(float dt);
};

}  // namespace cb
