/*
 * Plays an effect by rewriting its object's scale each frame from startScale_ and the age, so
 * rounding does not build up. restart() sets that starting state, and onEnable calls it so a
 * reactivated effect plays from the beginning.
 */
#include "platform/character/EffectLifetime.h"

namespace cb {

void EffectLifetime::describe(Type<EffectLifetime>& t) {
    t.field("lifetime", &EffectLifetime::lifetime)
        .field("delay", &EffectLifetime::delay)
        .field("endScale", &EffectLifetime::endScale)
        .field("shrinkFrom", &EffectLifetime::shrinkFrom)
        .field("drift", &EffectLifetime::drift)
        .field("destroyAtEnd", &EffectLifetime::destroyAtEnd);
}

void EffectLifetime::onEnable() {
    restart();
}

void EffectLifetime::restart() {
    // Started over while still waiting, the object's scale is the hidden one, not its own.
    if (!hidden_) startScale_ = object().localScale();
    age_ = 0;
    hidden_ = delay > 0;
    if (hidden_) object().setLocalScale({0, 0, 0});
}

void EffectLifetime::onFrame() {
    const float dt = engine().time().deltaTime;
    age_ += dt;
    if (age_ < delay) return;
    hidden_ = false;
    const float lived = age_ - delay;
    if (lived >= lifetime) {
        // Put back before deactivating, because the next restart() reads the object's scale as its
        // start.
        object().setLocalScale(startScale_);
        if (destroyAtEnd)
            engine().destroy(&object());
        else
            object().setActive(false);
        return;
    }
    const float t = lifetime > 0 ? lived / lifetime : 1.0f;
    Vec3 s = scale(startScale_, lerp(Vec3::one(), endScale, t));
    // Falls from 1 at shrinkFrom to 0 at the end: with shrinkFrom 0.5, t 0.75 gives half size. The
    // test against 1 avoids dividing by zero.
    if (t > shrinkFrom && shrinkFrom < 1) s = s * (1 - (t - shrinkFrom) / (1 - shrinkFrom));
    object().setLocalScale(s);
    if (drift.lengthSquared() > 0) object().translate(drift * dt);
}

}  // namespace cb
