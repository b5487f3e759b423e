#pragma once
// A solid marker that completes the objective in force when the player runs into it, once: it goes
// away as it does.
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

class CheckPoint : public Component {
  public:
    static void describe(Type<CheckPoint>& t);
    void OnCollisionEnter(const Collision& collision);
};

}  // namespace cb
