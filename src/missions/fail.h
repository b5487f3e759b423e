#pragma once
// A volume that kills the player on entry ("OnDead" to it); the character's death fails the mission. It
// stays, and acts again on every entry.
#include "platform/engine/Engine.h"

namespace cb {

class Collider;

class fail : public Component {
  public:
    static void describe(Type<fail>& t);
    void OnTriggerEnter(Collider* other);
};

}  // namespace cb
