#pragma once
// A gun on a swivel: while the player is within range and in plain sight it turns toward him and, once
// it points at him, fires its weapon at a steady interval. The weapon's shots carry the damage (an
// Attacker on the weapon or on its shells delivers ApplyDamage). It stands still while the character
// pack's gate is closed, as the soldiers do, and gives up on a dead player.
#include <cstdint>

#include "platform/character/Weapon.h"
#include "platform/engine/Engine.h"

namespace cb {

class Turret : public Component {
  public:
    // The part that turns; unset: the turret's own object.
    Ref<Object> head;
    Ref<Weapon> weapon;
    // What the turret is part of (a tank's hull), spared by its shots and its line of sight; unset: the
    // turret's own object.
    Ref<Object> body;
    // Metres from the head within which it engages the player.
    float range = 35;
    // Degrees per second it turns.
    float turnSpeed = 90;
    // It fires once it points within this many degrees of the player.
    float fireAngle = 5;
    // Seconds between shots.
    float fireInterval = 1.5f;
    // Shots fired so far.
    std::int32_t shots = 0;

    static void describe(Type<Turret>& t);
    void onStart() override;
    void onFrame() override;

    // The player is in range and in sight: it turns toward him and fires.
    bool engaged() const { return engaged_; }

  private:
    Ref<Object> player_;
    bool engaged_ = false;
    double nextShot_ = 0;
};

}  // namespace cb
