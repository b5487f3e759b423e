#pragma once
// What a character motor holds in its weapon slots. The motor only asks; the weapon keeps its own rate
// of fire, magazine, reload and effects. Concrete weapons (hit-scan guns, rocket launchers) derive.
#include "platform/engine/Engine.h"

namespace cb {

class Weapon : public Component {
  public:
    // Seconds from taking the weapon in hand until it can fire; the motor's weapon change lasts this long.
    float drawTime = 0.3f;

    // The character holding the weapon (set by the motor when it takes the weapon in hand).
    Ref<Object> holder;

    // Asked by the motor in a frame in which its fire request is set and the weapon is in hand. Fires
    // toward `target` (a world point) when the weapon is ready; true when a shot or projectile left.
    virtual bool fire(const Vec3& target) {
        (void)target;
        return false;
    }
    // Told when the motor takes the weapon in hand (true) or puts it away (false).
    virtual void setHeld(bool held) { (void)held; }
};

}  // namespace cb
