#include "platform/character/CharacterHealth.h"

#include <algorithm>

namespace cb {

void CharacterHealth::describe(Type<CharacterHealth>& t) {
    t.field("health", &CharacterHealth::health)
        .field("maxHealth", &CharacterHealth::maxHealth)
        .field("regeneration", &CharacterHealth::regeneration)
        .field("healthBar", &CharacterHealth::healthBar);
}

void CharacterHealth::onLateFrame() {
    if (Image* bar = healthBar.get(); bar && maxHealth != 0) bar->fillAmount = health / maxHealth;
    health = std::clamp(health + regeneration * clock().deltaTime(), 0.0f, std::max(0.0f, maxHealth));
}

}  // namespace cb
