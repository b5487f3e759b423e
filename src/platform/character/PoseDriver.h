#pragma once
// Poses a character model built of jointed parts every frame from the character's Animator: the
// parameters give the blends (float "Speed": 0 stands, 0.5 walks, 1 runs; bools "Crouch", "Aim",
// "Grounded", "Carry"), the states time what plays once (layer 0 "Dead": the fall; layer 1 "Fire": the
// recoil, "Hit": the flinch). Strides, swings and blends run in game time, so a headless run poses the
// same every time. Joints are the model's pivots: rotations are set on them, the meshes hang below.
//
// On start, the weapons the character carries elsewhere in its tree move into the right hand, grip in
// the hand and barrel along the forearm. Of those, only the one its motor has in hand shows (every held
// one when the character has no motor).
#include <array>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"

namespace cb {

class PoseDriver : public Component {
  public:
    Ref<Animator> animator;  // unset: the nearest one from the model's object up
    Ref<Object> hips, spine, head;
    Ref<Object> upperArmL, lowerArmL, upperArmR, lowerArmR;
    Ref<Object> upperLegL, lowerLegL, upperLegR, lowerLegR;
    Ref<Object> handR;  // where weapons are held
    float hipHeight = 0.95f;
    float crouchDrop = 0.38f;
    float walkCadence = 1.8f;  // strides per second (a stride: both feet once) at walking speed
    float runCadence = 2.5f;
    float blendRate = 10;  // per second: how quickly the pose follows its parameters

    // The blends the pose is made of, after smoothing (0..1 each); fall 1 lies flat.
    struct Blend {
        float speed = 0, crouch = 0, aim = 0, carry = 0, air = 0, fall = 0, recoil = 0, flinch = 0;
    };

    static void describe(Type<PoseDriver>& t);
    void onStart() override;
    void onLateFrame() override;

    // Poses for `seconds` more of game time (the frame step calls it with the frame's time).
    void pose(float seconds);
    const Blend& blend() const { return blend_; }
    float stridePhase() const { return phase_; }

  private:
    void holdWeapons();
    bool showWeapons();
    Animator* findAnimator() const;

    Blend blend_;
    float phase_ = 0;
    float clock_ = 0;
};

}  // namespace cb
