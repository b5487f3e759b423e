#pragma once
// Stands in for a character motor in the character pack's own scenes (tests/scenarios/character/):
// it writes the animator's parameters from its fields every frame, faces its target and fires its
// weapon at it, on a timer or when told; it holds the weapon as a motor would. The game never uses it.
#include "platform/character/Weapon.h"
#include "platform/engine/Engine.h"

namespace cb {

class FixtureShooter : public Component {
  public:
    Ref<Weapon> weapon;
    Ref<Object> target;
    Vec3 aimOffset{0, 1.2f, 0};  // aims at this point of the target
    float fireEvery = 0;         // seconds between shots; 0: only when told
    float speed = 0;
    bool crouch = false, aim = false, dead = false, carry = false, grounded = true;
    std::int32_t shots = 0;

    static void describe(Type<FixtureShooter>& t);
    void onStart() override;
    void onFrame() override;
    void Shoot();

  private:
    float wait_ = 0;
};

}  // namespace cb
