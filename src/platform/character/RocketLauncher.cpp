/*
 * Fires by spawning the rocket template at the muzzle, handing it the holder and a velocity, then
 * adding sound and a flash. The rounds are kept by Weapon, so onFrame must go on calling the base;
 * the flash pool is updated there and emptied on destruction.
 */
#include "platform/character/RocketLauncher.h"

#include "platform/character/Rocket.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

void RocketLauncher::describe(Type<RocketLauncher>& t) {
    t.base<Weapon>()
        .field("rocket", &RocketLauncher::rocket)
        .field("speed", &RocketLauncher::speed)
        .field("flashMaterial", &RocketLauncher::flashMaterial)
        .field("flashSize", &RocketLauncher::flashSize);
}

bool RocketLauncher::fire(const Vec3& target) {
    const Template* tpl = rocket.get();
    // The template is tested first, so a launcher without one spends no round.
    if (!tpl || !takeRound()) return false;
    const Object& mouth = muzzle ? *muzzle : object();
    const Vec3 origin = mouth.position();
    Vec3 dir = (target - origin).normalized();
    // A target right at the muzzle gives no direction, so the shot goes straight ahead.
    if (dir.lengthSquared() == 0) dir = mouth.forward();
    Object* r = engine().instantiate(*tpl, origin, Quat::lookRotation(dir));
    if (!r) return false;
    last_ = r;
    if (auto* rocketPart = r->getComponent<Rocket>()) rocketPart->attacker = attacker();
    if (auto* body = r->getComponent<Rigidbody>()) body->velocity = dir * speed;
    playSound(shotSound, origin);
    if (!flashLook_.mesh)
        flashLook_ = {engine().assets().load<Mesh>("primitives/sphere"), nullptr, 0.08f, {2, 2, 1.5f}, 0.5f};
    // Copied on every shot, so a changed material shows on the next flash, while the mesh is
    // loaded just once.
    flashLook_.material = flashMaterial.ptr;
    flashes_.show(engine(), flashLook_, {0, 0, flashSize * 0.5f}, Quat::identity(),
                  Vec3{1, 1, 1.5f} * flashSize, muzzle ? muzzle.get() : &object());
    return true;
}

void RocketLauncher::onFrame() {
    Weapon::onFrame();
    flashes_.update(engine());
}

void RocketLauncher::onDestroy() {
    flashes_.destroyAll(engine());
}

}  // namespace cb
