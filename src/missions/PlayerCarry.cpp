/*
 * Puts the player character into and out of the carrying state by switching its weapon slot and
 * setting the animator's Carry flag. The caller owns the saved slot: startCarrying() writes it and
 * stopCarrying() needs the same value back.
 */
#include "missions/PlayerCarry.h"

#include "missions/MissionController.h"
#include "platform/anim/Animator.h"
#include "platform/character/CharacterMotor.h"

namespace cb {
namespace {

// The mission controller's player character; carrying acts on it alone.
Object* player() {
    MissionController* mc = MissionController::instance.get();
    Object* p = mc ? mc->Player.get() : nullptr;
    if (!p) Log::warning("carrying: the mission controller has no player character");
    return p;
}

CharacterMotor* motorOf(Object& p) {
    auto* motor = p.getComponent<CharacterMotor>();
    if (!motor) Log::warning("carrying: " + p.path() + " has no CharacterMotor");
    return motor;
}

void setCarry(Object& p, bool carry) {
    if (auto* animator = p.getComponentInChildren<Animator>(true)) {
        animator->setBool("Carry", carry);
    } else {
        Log::warning("carrying: " + p.path() + " has no Animator");
    }
}

}  // namespace

void startCarrying(std::int32_t& savedSlot) {
    Object* p = player();
    if (!p) return;
    if (CharacterMotor* motor = motorOf(*p)) {
        // Saved before the switch, since afterwards the motor's current slot would no longer be
        // the one to return to. Without a motor the caller's value is left unchanged.
        savedSlot = motor->currentWeapon;
        motor->switchWeapon(0);
    }
    setCarry(*p, true);
}

void stopCarrying(std::int32_t savedSlot) {
    Object* p = player();
    if (!p) return;
    if (CharacterMotor* motor = motorOf(*p)) motor->switchWeapon(savedSlot);
    setCarry(*p, false);
}

}  // namespace cb
