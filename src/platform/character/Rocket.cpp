/*
 * Flies until one of three triggers calls explode(): a ray ahead of the body in the physics step,
 * a contact noted by the collision event, or the age reaching the lifetime. The flag exploded_
 * lets only the first one through. The blast then spawns its effect and sound, pushes bodies and
 * gathers one record per object in blast_, and only after that sends messages and removes the
 * rocket.
 */
#include "platform/character/Rocket.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

void Rocket::describe(Type<Rocket>& t) {
    t.field("damage", &Rocket::damage)
        .field("radius", &Rocket::radius)
        .field("edgeDamage", &Rocket::edgeDamage)
        .field("force", &Rocket::force)
        .field("lifetime", &Rocket::lifetime)
        .field("mask", &Rocket::mask)
        .field("explosion", &Rocket::explosion)
        .field("explosionSound", &Rocket::explosionSound)
        .field("volume", &Rocket::volume)
        .field("attacker", &Rocket::attacker)
        .op("OnCollisionEnter", &Rocket::OnCollisionEnter);
}

// Climbs the parents, so a collider on the attacker's limb or held weapon counts as its own. Such
// objects neither set the rocket off nor take its blast. A null object is not its own.
bool Rocket::own(const Object* o) const {
    const Object* a = attacker.get();
    for (; o; o = o->parent()) {
        if (o == a || o == &object()) return true;
    }
    return false;
}

void Rocket::onStart() {
    age_ = 0;
}

void Rocket::onPhysicsStep() {
    if (exploded_) return;
    if (contact_) {
        explode(contactPoint_);
        return;
    }
    PhysicsWorld* world = engine().subsystem<PhysicsWorld>();
    auto* body = getComponent<Rigidbody>();
    if (!world || !body) return;
    // Where the coming step will carry it, with a little to spare.
    const float step = engine().time().fixedDeltaTime;
    // At 30 m/s and a step of 0.02 s this is 0.6 m, and the ray below reaches 0.63 m.
    const Vec3 motion = body->velocity * step;
    const float length = motion.length();
    // A rocket at rest has no direction to look in; contact and lifetime can still end it.
    if (length < 1e-5f) return;
    RaycastHit hits[8];
    const Vec3 from = object().position();
    auto notOwn = [&](const RaycastHit& h) {
        const Collider* c = h.collider.get();
        return c && !own(&c->object());
    };
    const int n =
        world->raycastUntil(from, motion, hits, 8, notOwn, length * 1.05f, mask, QueryTriggers::Ignore);
    for (int i = 0; i < n; ++i) {
        if (Collider* c = hits[i].collider.get(); c && !own(&c->object())) {
            explode(hits[i].point);
            return;
        }
    }
}

void Rocket::onFrame() {
    if (exploded_) return;
    age_ += engine().time().deltaTime;
    if (contact_)
        explode(contactPoint_);
    else if (age_ >= lifetime)
        explode(object().position());
}

void Rocket::OnCollisionEnter(const Collision& c) {
    // Physics is handing out its events: the blast waits for the rocket's next step or frame.
    if (exploded_ || contact_ || own(c.object.get())) return;
    // Only the first foreign contact is kept, so later ones in the same step cannot move the blast
    // point.
    contact_ = true;
    contactPoint_ = c.point;
}

void Rocket::explode(Vec3 at) {
    if (exploded_) return;
    // Set before anything is spawned or sent, so a call back into explode() from there returns at
    // once.
    exploded_ = true;
    Engine& e = engine();
    if (const Template* tpl = explosion.get()) e.instantiate(*tpl, at, Quat::identity());
    if (AudioSystem* audio = AudioSystem::of(e); audio && explosionSound) {
        AudioSystem::Play p;
        p.clip = explosionSound.ptr;
        p.position = at;
        p.volume = volume;
        p.spatialBlend = 0.5f;
        p.oneShot = true;
        audio->start(p);
    }

    blast_.clear();
    std::vector<Collider*> touched;
    std::vector<Rigidbody*> pushed;
    if (PhysicsWorld* world = e.subsystem<PhysicsWorld>()) world->overlapSphere(at, radius, &touched, mask);
    for (Collider* c : touched) {
        Object* o = &c->object();
        if (own(o)) continue;
        const Vec3 away = o->position() - at;
        // Measured to the object's position, not its surface. A large object can be touched while
        // its position lies outside the radius, so the distance is capped there and the share
        // never drops past edgeDamage.
        const float d = std::min(away.length(), radius);
        // With radius 5 and edgeDamage 0.25, an object 2.5 m away gets a share of 0.625, or 187.5
        // of 300 damage. A zero radius skips the division.
        const float share = radius > 0 ? lerp(1.0f, edgeDamage, d / radius) : 1.0f;
        // A body with several colliders is pushed once, by the share of the first one found.
        if (Rigidbody* rb = c->attachedRigidbody();
            rb && force != 0 && std::find(pushed.begin(), pushed.end(), rb) == pushed.end()) {
            pushed.push_back(rb);
            rb->addForce((away.lengthSquared() > 1e-8f ? away.normalized() : Vec3::up()) * (force * share),
                         ForceMode::Impulse);
        }
        // An object with several colliders takes one hit, not one for each.
        const bool seen =
            std::any_of(blast_.begin(), blast_.end(), [&](const HitInfo& h) { return h.target.get() == o; });
        if (seen) continue;
        HitInfo h;
        h.point = o->position();
        h.normal = away.lengthSquared() > 1e-8f ? away.normalized() : Vec3::up();
        h.damage = damage * share;
        h.attacker = attacker ? attacker.get() : &object();
        h.target = o;
        blast_.push_back(h);
    }
    // Messages last: a receiver may destroy what it was sent, or other victims.
    const std::vector<HitInfo> hits = blast_;
    for (const HitInfo& h : hits) {
        // The target is looked up again because an earlier receiver may have destroyed it;
        // OnDealtHit is sent either way.
        if (Object* o = h.target.get()) e.sendMessage(o, "OnHit", Value::ofData(h));
        e.sendMessage(&object(), "OnDealtHit", Value::ofData(h));
    }
    // Hides the rocket at once, since the destroyed object lasts until the end of the frame.
    object().setActive(false);
    e.destroy(&object());
}

}  // namespace cb
