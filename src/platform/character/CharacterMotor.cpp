#include "platform/character/CharacterMotor.h"

#include "platform/character/CharacterHealth.h"

namespace cb {

void CharacterMotor::describe(Type<CharacterMotor>& t) {
    t.field("isAlive", &CharacterMotor::isAlive)
        .field("isGrounded", &CharacterMotor::isGrounded)
        .field("isCrouching", &CharacterMotor::isCrouching)
        .field("currentWeapon", &CharacterMotor::currentWeapon)
        .field("isChangingWeapon", &CharacterMotor::isChangingWeapon)
        .op("ReSpawn", &CharacterMotor::ReSpawn);
}

bool CharacterMotor::switchWeapon(std::int32_t slot) {
    if (slot == currentWeapon || !isGrounded) return false;
    currentWeapon = slot;
    isChangingWeapon = true;
    return true;
}

void CharacterMotor::ReSpawn() {
    if (auto* health = getComponent<CharacterHealth>()) health->health = health->maxHealth;
    isAlive = true;
}

}  // namespace cb
