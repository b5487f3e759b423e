/*
 * Turns a trigger pull into a ray cast, a hit record, effects, sounds and messages. fire() settles
 * the whole shot in a local record, copies it to lastShot_ and only then shows it and tells the
 * objects involved, so listeners find lastShot_ complete. showEffects() works from that record
 * alone and hands the visuals to four pools, which onFrame() keeps running and onDestroy()
 * empties.
 */
#include "platform/character/HitScanGun.h"

#include <cmath>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

void HitScanGun::describe(Type<HitScanGun>& t) {
    t.base<Weapon>()
        .field("damage", &HitScanGun::damage)
        .field("range", &HitScanGun::range)
        .field("spread", &HitScanGun::spread)
        .field("mask", &HitScanGun::mask)
        .field("flashMaterial", &HitScanGun::flashMaterial)
        .field("tracerMaterial", &HitScanGun::tracerMaterial)
        .field("impactMaterial", &HitScanGun::impactMaterial)
        .field("impactSound", &HitScanGun::impactSound)
        .field("flashSize", &HitScanGun::flashSize)
        .field("tracerWidth", &HitScanGun::tracerWidth)
        .field("impactSize", &HitScanGun::impactSize)
        .field("impactTime", &HitScanGun::impactTime);
}

// Tilts d by `off` away from the aim line and turns it by `around` about that line. d must have
// unit length.
Vec3 HitScanGun::scatter(Vec3 d) const {
    // Written as a negated test so that a NaN spread also means no scatter. No random number is
    // drawn here, while a scattered shot draws two.
    if (!(spread > 0)) return d;
    // Uniform over the cone's disc: the square root keeps shots from bunching at the centre.
    const float off = spread * std::sqrt(random().value()) * kDeg2Rad;
    const float around = random().range(0.0f, 360.0f) * kDeg2Rad;
    Vec3 side = cross(Vec3::up(), d);
    // Aiming straight up or down leaves no cross product with the up axis, so the world's right
    // stands in.
    if (side.lengthSquared() < 1e-6f) side = Vec3::right();
    side = side.normalized();
    const Vec3 up = cross(d, side);
    return (d * std::cos(off) + (side * std::cos(around) + up * std::sin(around)) * std::sin(off))
        .normalized();
}

bool HitScanGun::fire(const Vec3& target) {
    // An empty gun leaves here before the shot count, the random draws or lastShot_ change.
    if (!takeRound()) return false;
    ++shots_;
    Shot shot;
    shot.origin = muzzlePosition();
    Vec3 aim = (target - shot.origin).normalized();
    // A zero aim gives no direction to cast along, so the shot follows the muzzle, or the object
    // itself when no muzzle is set.
    if (aim.lengthSquared() == 0) aim = (muzzle ? *muzzle : object()).forward();
    shot.direction = scatter(aim);
    // The end for a miss; a hit below replaces it. The tracer is drawn to this point either way.
    shot.end = shot.origin + shot.direction * range;

    if (PhysicsWorld* world = physics()) {
        // Must agree with the skip test in the loop below on what can take a shot; change both
        // together.
        auto solid = [&](const RaycastHit& h) {
            const Collider* c = h.collider.get();
            return !h.isTrigger && c && !isOwnPart(&c->object());
        };
        const int n = world->raycastUntil(shot.origin, shot.direction, hits_.data(), kMaxHits, solid, range,
                                          mask, QueryTriggers::Hit);
        for (int i = 0; i < n; ++i) {
            const RaycastHit& h = hits_[static_cast<std::size_t>(i)];
            Collider* c = h.collider.get();
            if (h.isTrigger || !c || isOwnPart(&c->object())) continue;
            shot.hit = true;
            // Decides whether showEffects() may leave a lasting mark.
            shot.still = !c->attachedRigidbody() && !dynamic_cast<CharacterController*>(c);
            shot.end = h.point;
            shot.info.point = h.point;
            shot.info.normal = h.normal;
            shot.info.damage = damage;
            shot.info.attacker = attacker();
            shot.info.target = &c->object();
            break;
        }
    }
    lastShot_ = shot;
    showEffects(shot);
    playSound(shotSound, shot.origin);
    if (shot.hit) {
        playSound(impactSound, shot.end, 0.7f);
        // The record lives here until both messages are through; a receiver may destroy the target.
        static const NameId onHit = intern("OnHit"), onDealtHit = intern("OnDealtHit");
        engine().sendMessage(shot.info.target.get(), onHit, Value::ofData(lastShot_.info));
        engine().sendMessage(&object(), onDealtHit, Value::ofData(lastShot_.info));
    }
    return true;
}

void HitScanGun::showEffects(const Shot& shot) {
    // Looks are built at the first shot, with the flash mesh as the sign that this was done.
    if (!flashLook_.mesh) {
        auto primitive = [&](const char* name) {
            return engine().assets().load<Mesh>(std::string("primitives/") + name);
        };
        flashLook_ = {primitive("sphere"), nullptr, 0.05f, {1.4f, 1.4f, 1.2f}, 0.6f};
        tracerLook_ = {primitive("box"), nullptr, 0.05f, {0.3f, 0.3f, 1}, 1};
        markLook_ = {primitive("sphere"), nullptr, impactTime, {1, 1, 1}, 0.9f};
        sparkLook_ = {primitive("sphere"), nullptr, 0.08f, {2.2f, 2.2f, 2.2f}, 0.5f};
    }
    // Materials and the mark's lifetime are copied on each shot, so changing these fields in play
    // shows from the next one.
    flashLook_.material = sparkLook_.material = flashMaterial.ptr;
    tracerLook_.material = tracerMaterial.ptr;
    markLook_.material = impactMaterial.ptr;
    markLook_.lifetime = impactTime;

    Engine& e = engine();
    Object* mouth = muzzle ? muzzle.get() : &object();
    // A different turn of the flash each shot, without drawing on the random numbers aiming uses.
    const Quat roll = Quat::euler(0, 0, static_cast<float>((shots_ * 53) % 360));
    // 53 shares no factor with 360, so the roll repeats only after 360 shots: 53, 106, and at the
    // seventh 371 % 360 = 11 degrees. A flashSize of 0.12 gives a length of 0.288.
    flashes_.show(e, flashLook_, {0, 0, flashSize}, roll, Vec3{1, 1, 2.4f} * flashSize, mouth);

    // The tracer starts a little ahead of the muzzle, but never past the middle of a short shot.
    // For an end 10 away, skip is 0.4, the length 9.6 and the box's centre 5.2 from the origin.
    const float skip = std::min(0.4f, distance(shot.origin, shot.end) * 0.5f);
    const Vec3 from = shot.origin + shot.direction * skip;
    const float length = distance(from, shot.end);
    if (length > 0.01f) {
        tracers_.show(e, tracerLook_, (from + shot.end) * 0.5f, Quat::lookRotation(shot.direction),
                      {tracerWidth, tracerWidth, length});
    }
    if (shot.hit) {
        // A hit without a usable normal is treated as facing back along the shot, since the
        // rotation and the offsets below need a direction.
        const Vec3 n = shot.info.normal.lengthSquared() > 0 ? shot.info.normal : -shot.direction;
        const Quat facing = Quat::lookRotation(n);
        // A mark left in the air beside a soldier who walks on would hang there: marks go on still things.
        if (shot.still)
            marks_.show(e, markLook_, shot.end + n * 0.01f, facing, {impactSize, impactSize, 0.015f});
        sparks_.show(e, sparkLook_, shot.end + n * 0.05f, facing, Vec3::one() * (impactSize * 0.8f));
    }
}

void HitScanGun::onFrame() {
    Weapon::onFrame();
    // Runs whether or not the gun fires. A new pool has to join this list and the one in
    // onDestroy().
    for (EffectPool* p : {&flashes_, &tracers_, &marks_, &sparks_}) p->update(engine());
}

void HitScanGun::onDestroy() {
    Engine& e = engine();
    for (EffectPool* p : {&flashes_, &tracers_, &marks_, &sparks_}) p->destroyAll(e);
}

}  // namespace cb
