#include "platform/character/CharacterHealth.h"

#include <algorithm>

namespace cb {

void CharacterHealth::describe(Type<CharacterHealth>& t) {
    t.field("health", &CharacterHealth::health)
        .field("maxHealth", &CharacterHealth::maxHealth)
        .field("regeneration", &CharacterHealth::regeneration);
}

void CharacterHealth::onLateFrame() {
    health = std::clamp(health + regeneration * Time::deltaTime(), 0.0f, std::max(0.0f, maxHealth));
}

}  // namespace cb
