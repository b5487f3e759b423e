/*
 * Lowers health on each hit and reports death, and late in each frame shows health on the bars and
 * then regenerates it.
 */
#include "platform/character/CharacterHealth.h"

#include <algorithm>

#include "platform/character/CharacterPack.h"
#include "platform/character/HitInfo.h"

namespace cb {

void CharacterHealth::describe(Type<CharacterHealth>& t) {
    t.field("health", &CharacterHealth::health)
        .field("maxHealth", &CharacterHealth::maxHealth)
        .field("regeneration", &CharacterHealth::regeneration)
        .field("healthBar", &CharacterHealth::healthBar)
        .field("bar", &CharacterHealth::bar)
        .op("OnHit", &CharacterHealth::OnHit);
}

void CharacterHealth::onLateFrame() {
    if (Object* b = bar.get()) b->setLocalScale({fraction(), 1, 1});
    if (Image* fill = healthBar.get(); fill && maxHealth != 0) fill->fillAmount = health / maxHealth;
    // Runs after the bars are set, so regained health shows a frame later. The inner max keeps the
    // upper bound from dropping below 0, which std::clamp does not allow.
    health = std::clamp(health + regeneration * clock().deltaTime(), 0.0f, std::max(0.0f, maxHealth));
}

void CharacterHealth::OnHit(const HitInfo& hit) {
    health -= hit.damage;
    if (health > 0) return;
    CharacterPack::of(engine()).died(object(), hit);
}

}  // namespace cb
