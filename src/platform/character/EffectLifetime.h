#pragma once
// A short-lived effect (muzzle flash, tracer, impact mark, explosion, smoke): after `delay` seconds
// unseen (scaled to nothing), over its lifetime in game time it scales from its starting scale towards
// endScale (times the start), shrinks to nothing from shrinkFrom (a fraction of the lifetime) on,
// drifts, and at the end is destroyed or, for an effect a pool reuses, deactivated. A delay lets the
// smoke of a blast come up behind its fire rather than over it.
#include "platform/engine/Engine.h"

namespace cb {

class EffectLifetime : public Component {
  public:
    float lifetime = 0.1f;
    float delay = 0;
    Vec3 endScale{1, 1, 1};
    float shrinkFrom = 1;  // 1: never shrinks
    Vec3 drift;            // metres per second, world axes
    bool destroyAtEnd = true;

    static void describe(Type<EffectLifetime>& t);
    void onEnable() override;
    void onFrame() override;

    // Starts over from the object's present scale (a pool calls it when it reuses the effect).
    void restart();
    void restart(float seconds) {
        lifetime = seconds;
        restart();
    }
    float age() const { return age_; }

  private:
    Vec3 startScale_{1, 1, 1};
    float age_ = 0;        // from the start, delay included
    bool hidden_ = false;  // scaled to nothing while its delay runs
};

}  // namespace cb
