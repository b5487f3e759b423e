/*
 * Keeps a weapon's firing clock, magazine and reload, and leaves the shot itself to the virtual
 * fire(). Fire() and FireAt() only choose a world point for it; takeRound() is the gate that
 * checks ready(), spends a round and books the next shot. Reload() only sets a finishing time, and
 * onFrame() moves the rounds once engine time reaches it.
 */
#include "platform/character/Weapon.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

void Weapon::describe(Type<Weapon>& t) {
    t.field("drawTime", &Weapon::drawTime)
        .field("holder", &Weapon::holder)
        .field("muzzle", &Weapon::muzzle)
        .field("fireRate", &Weapon::fireRate)
        .field("magazineSize", &Weapon::magazineSize)
        .field("ammo", &Weapon::ammo)
        .field("reserve", &Weapon::reserve)
        .field("reloadTime", &Weapon::reloadTime)
        .field("autoReload", &Weapon::autoReload)
        .field("shotSound", &Weapon::shotSound)
        .field("reloadSound", &Weapon::reloadSound)
        .field("volume", &Weapon::volume)
        .op("Fire", &Weapon::Fire)
        .op("FireAt", &Weapon::FireAt)
        .op("Reload", &Weapon::Reload);
}

void Weapon::setHeld(bool held) {
    held_ = held;
    // Rounds move only at the end of a reload, so breaking it off leaves magazine and reserve as
    // they were.
    if (!held) reloading_ = false;
}

void Weapon::Fire() {
    const Object& from = muzzle ? *muzzle : object();
    fire(from.position() + from.forward() * 100.0f);
}

void Weapon::FireAt(Object* target) {
    if (target) fire(target->position());
}

void Weapon::Reload() {
    if (reloading_ || ammo >= magazineSize || !held_ || reserve == 0) return;
    reloading_ = true;
    reloadDone_ = now() + reloadTime;
    playSound(reloadSound, muzzlePosition());
}

bool Weapon::ready() const {
    if (!held_ || reloading_ || ammo <= 0) return false;
    return engine().time().time >= nextShot_;
}

Vec3 Weapon::muzzlePosition() const {
    return muzzle ? muzzle->position() : object().position();
}

Object* Weapon::attacker() const {
    Object* h = holder.get();
    return h ? h : &object();
}

bool Weapon::isOwnPart(const Object* o) const {
    const Object* h = holder.get();
    // Climbs the parent chain, so a child at any depth counts. Without a holder h is null, but o
    // is never null inside the loop, so only the weapon itself can match.
    for (; o; o = o->parent()) {
        if (o == h || o == &object()) return true;
    }
    return false;
}

void Weapon::onFrame() {
    if (reloading_ && now() >= reloadDone_) {
        reloading_ = false;
        const std::int32_t wanted = std::max(0, magazineSize - ammo);
        // With 12 of 30 rounds left and 10 in reserve, 18 are wanted and 10 taken, leaving 22 and
        // 0. A negative reserve gives all that is wanted and is not counted down.
        const std::int32_t taken = reserve < 0 ? wanted : std::min(wanted, reserve);
        ammo += taken;
        if (reserve > 0) reserve -= taken;
    }
}

bool Weapon::takeRound() {
    if (!ready()) {
        if (ammo <= 0 && autoReload) Reload();
        return false;
    }
    --ammo;
    // Keep the average rate whatever the frame rate; after a pause the next shot counts from now.
    const double interval = fireRate > 0 ? 1.0 / fireRate : 0.0;
    const double t = now();
    // At 8 shots per second the interval is 0.125: a shot booked for 1.000 but fired at 1.010
    // books 1.125, not 1.135, so frame delays do not add up.
    nextShot_ = t - nextShot_ > interval ? t + interval : nextShot_ + interval;
    if (ammo <= 0 && autoReload) Reload();
    return true;
}

PhysicsWorld* Weapon::physics() const {
    if (!lookedUp_) {
        // Set before the lookups, so a null result is remembered too and not looked up again.
        lookedUp_ = true;
        physics_ = engine().subsystem<PhysicsWorld>();
        audio_ = AudioSystem::of(engine());
    }
    return physics_;
}

AudioSystem* Weapon::audio() const {
    // Called for its side effect: the first call fills audio_ as well.
    physics();
    return audio_;
}

void Weapon::playSound(const AssetRef<AudioClip>& clip, Vec3 at, float volumeScale) const {
    AudioSystem* sound = audio();
    if (!sound || !clip) return;
    AudioSystem::Play p;
    p.clip = clip.ptr;
    p.position = at;
    p.volume = volume * volumeScale;
    p.spatialBlend = 0.6f;
    p.oneShot = true;
    sound->start(p);
}

}  // namespace cb
