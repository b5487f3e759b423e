/*
 * Each frame runs through the gate, a live player, range and a clear line, and the first test that
 * fails ends it with engaged_ false. Past them the swivel turns, and the gun fires only when the
 * angle left and the interval allow it.
 */
#include "combat/Turret.h"

#include "combat/Gunnery.h"
#include "platform/character/CharacterPack.h"

namespace cb {

void Turret::describe(Type<Turret>& t) {
    t.field("head", &Turret::head)
        .field("weapon", &Turret::weapon)
        .field("body", &Turret::body)
        .field("range", &Turret::range)
        .field("turnSpeed", &Turret::turnSpeed)
        .field("fireAngle", &Turret::fireAngle)
        .field("fireInterval", &Turret::fireInterval)
        .field("shots", &Turret::shots);
}

void Turret::onStart() {
    // Must come first, since the weapon's holder below is taken from body.
    if (!body) body = &object();
    // Its shots spare the whole of it (a tank's hull too), not only the gun.
    if (Weapon* w = weapon.get(); w && !w->holder) w->holder = body;
}

void Turret::onFrame() {
    engaged_ = false;
    if (CharacterPack::of(engine()).gateClosed(engine())) return;
    Object* player = livePlayer(engine(), player_);
    if (!player) return;
    Object& swivel = head ? *head : object();
    const Vec3 aim = aimPointOf(*player);
    if (distance(swivel.position(), aim) > range) return;
    Weapon* gun = weapon.get();
    // Sight is tested from the muzzle when there is a gun, while range is measured from the
    // swivel.
    const Vec3 from = gun ? gun->muzzlePosition() : swivel.position();
    if (!clearLine(engine(), from, *player, body ? *body : object())) return;
    engaged_ = true;

    const float left = yawToward(swivel, aim, turnSpeed * clock().deltaTime());
    if (!gun || left > fireAngle || clock().time() < nextShot_) return;
    // A shot that fire refuses is not counted and starts no interval, so the next frame may try
    // again.
    if (gun->fire(aim)) {
        ++shots;
        nextShot_ = clock().time() + fireInterval;
    }
}

}  // namespace cb
