/*
 * Drives an optional Animator, the object's facing and a Weapon from plain fields. Each frame it
 * copies the fields to the Animator, turns toward the target, then runs the shot timer, so a timed
 * shot comes after the turn. Timed and named shots both go through Shoot.
 */
#include "FixtureShooter.h"

#include <cmath>

#include "platform/anim/Animator.h"

namespace cb {

void FixtureShooter::describe(Type<FixtureShooter>& t) {
    t.field("weapon", &FixtureShooter::weapon)
        .field("target", &FixtureShooter::target)
        .field("aimOffset", &FixtureShooter::aimOffset)
        .field("fireEvery", &FixtureShooter::fireEvery)
        .field("speed", &FixtureShooter::speed)
        .field("crouch", &FixtureShooter::crouch)
        .field("aim", &FixtureShooter::aim)
        .field("dead", &FixtureShooter::dead)
        .field("carry", &FixtureShooter::carry)
        .field("grounded", &FixtureShooter::grounded)
        .field("shots", &FixtureShooter::shots)
        .op("Shoot", &FixtureShooter::Shoot);
}

void FixtureShooter::onStart() {
    if (Weapon* w = weapon.get()) w->holder = &object();
}

void FixtureShooter::onFrame() {
    if (auto* a = getComponent<Animator>()) {
        a->setFloat("Speed", speed);
        a->setBool("Crouch", crouch);
        a->setBool("Aim", aim);
        a->setBool("Dead", dead);
        a->setBool("Carry", carry);
        a->setBool("Grounded", grounded);
    }
    if (Object* t = target.get(); t && !dead) {
        const Vec3 d = t->position() - object().position();
        // Skips a target within about 0.001 units horizontally, where atan2 of near-zero offsets
        // would give a meaningless yaw; the old facing stays.
        if (d.x * d.x + d.z * d.z > 1e-6f)
            object().setRotation(Quat::euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0));
    }
    if (fireEvery > 0 && !dead) {
        wait_ -= engine().time().deltaTime;
        if (wait_ <= 0) {
            // Adding the interval keeps the overshoot: with fireEvery 0.5 and wait_ at -0.1, the
            // next wait is 0.4.
            wait_ += fireEvery;
            Shoot();
        }
    }
}

void FixtureShooter::Shoot() {
    Weapon* w = weapon.get();
    Object* t = target.get();
    if (!w || !t) return;
    // A refused shot neither counts nor triggers the animation.
    if (w->fire(t->position() + aimOffset)) {
        ++shots;
        if (auto* a = getComponent<Animator>()) a->setTrigger("Fire");
    }
}

}  // namespace cb
