/*
 * Keeps separate tallies: OnHit counts hit records and sums their float damage, while ApplyDamage
 * adds only to applied.
 */
#include "FixtureTarget.h"

#include <cmath>

namespace cb {

void FixtureTarget::describe(Type<FixtureTarget>& t) {
    t.field("hits", &FixtureTarget::hits)
        .field("damageTaken", &FixtureTarget::damageTaken)
        .field("applied", &FixtureTarget::applied)
        .op("OnHit", &FixtureTarget::OnHit)
        .op("ApplyDamage", &FixtureTarget::ApplyDamage);
}

void FixtureTarget::OnHit(const HitInfo& hit) {
    ++hits;
    damageTaken += hit.damage;
    const Object* by = hit.attacker.get();
    // Rounding affects only the log: 24.6 prints as 25, while damageTaken keeps the fraction.
    Log::info(object().name() + " hit for " + std::to_string(std::lround(hit.damage)) + " by " +
              (by ? by->name() : std::string("nobody")));
}

void FixtureTarget::ApplyDamage(std::int32_t amount) {
    applied += amount;
    Log::info(object().name() + " took " + std::to_string(amount));
}

}  // namespace cb
