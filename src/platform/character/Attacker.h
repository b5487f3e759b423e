#pragma once
// Delivers a fixed amount of damage, as an integer message (by default "ApplyDamage(int)", which the
// game's damage managers answer), to what its object hits. Everything is scene data: the amount, the
// message, which tags (none listed: any) and layers it reaches, and whether it strikes on contact (its
// object's collisions and trigger entries: a tank shell, a spike) and/or on hit (the hits its weapon or
// rocket deals: turret fire, a rocket's blast). Several on one object can deal different amounts to
// different tags. The object hit gets it; if nothing there answers, the nearest parent that does.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/character/HitInfo.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

class Collider;

class Attacker : public Component {
  public:
    std::int32_t amount = 10;
    std::string message = "ApplyDamage";
    std::vector<std::string> tags;
    LayerMask layers;
    bool onContact = false;
    bool onHit = true;

    static void describe(Type<Attacker>& t);
    void OnCollisionEnter(const Collision& c);
    void OnTriggerEnter(Collider* other);
    void OnDealtHit(const HitInfo& hit);

    // Delivers to `victim` (or its nearest answering parent) if it qualifies; true when delivered.
    bool strike(Object* victim);
    int delivered() const { return delivered_; }

  private:
    bool qualifies(const Object& o) const;
    int delivered_ = 0;
};

}  // namespace cb
