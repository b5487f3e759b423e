#include "combat/Turret.h"

#include "combat/Gunnery.h"
#include "platform/character/CharacterPack.h"

namespace cb {

void Turret::describe(Type<Turret>& t) {
    t.field("head", &Turret::head)
        .field("weapon", &Turret::weapon)
        .field("range", &Turret::range)
        .field("turnSpeed", &Turret::turnSpeed)
        .field("fireAngle", &Turret::fireAngle)
        .field("fireInterval", &Turret::fireInterval);
}

void Turret::onStart() {
    // Its shots spare the whole turret (a tank's hull too), not only the gun.
    if (Weapon* w = weapon.get(); w && !w->holder) w->holder = object().root();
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
    const Vec3 from = gun ? gun->muzzlePosition() : swivel.position();
    if (!clearLine(engine(), from, *player, *object().root())) return;
    engaged_ = true;

    const float left = yawToward(swivel, aim, turnSpeed * clock().deltaTime());
    if (!gun || left > fireAngle || clock().time() < nextShot_) return;
    if (gun->fire(aim)) {
        ++shots_;
        nextShot_ = clock().time() + fireInterval;
    }
}

}  // namespace cb
