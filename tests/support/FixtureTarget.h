#pragma once
// Something to shoot at in the character pack's own scenes: it logs every hit record it gets
// ("Target hit for 25 by Shooter") and every integer damage delivered to it ("Target took 20").
// The game never uses it.
#include "platform/character/HitInfo.h"
#include "platform/engine/Engine.h"

namespace cb {

class FixtureTarget : public Component {
  public:
    std::int32_t hits = 0;
    float damageTaken = 0;
    std::int32_t applied = 0;

    static void describe(Type<FixtureTarget>& t);
    void OnHit(const HitInfo& hit);
    void ApplyDamage(std::int32_t amount);
};

}  // namespace cb
