#pragma once
// A volume that makes an animated character take its big jump when the object named "jumptrigger"
// enters it.
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"

namespace cb {

class Collider;

class jump : public Component {
  public:
    // The animated character that jumps.
    Ref<Animator> introplayer;

    static void describe(Type<jump>& t);
    void OnTriggerEnter(Collider* other);
};

}  // namespace cb
