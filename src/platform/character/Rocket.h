#pragma once
// A rocket in flight: a rigid body that explodes on the first solid thing in its way (looked for along
// its path every physics step, so a fast rocket cannot pass through a thin wall), on contact, or when
// its lifetime runs out. The blast sends "OnHit" to every object within `radius` (the shooter spared),
// full damage at the centre falling to edgeDamage of it at the edge, pushes rigid bodies away, shows the
// explosion, plays its sound, and sends "OnDealtHit" for each object hit to the rocket's own object.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/character/HitInfo.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

class Rocket : public Component {
  public:
    float damage = 300;
    float radius = 5;
    float edgeDamage = 0.25f;  // the fraction of the damage left at the edge of the blast
    float force = 8;           // impulse on a rigid body at the centre, newton-seconds
    float lifetime = 6;
    LayerMask mask{~(1u << 2)};
    TemplateRef explosion;
    AssetRef<AudioClip> explosionSound;
    float volume = 1;
    // Whom the blast is put down to (set by the launcher): never hit by its own rocket.
    Ref<Object> attacker;

    static void describe(Type<Rocket>& t);
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
    void OnCollisionEnter(const Collision& c);

    // Blows up at `at` now; the rocket is gone at the end of the frame.
    void explode(Vec3 at);
    bool exploded() const { return exploded_; }
    // The records of the last blast, nearest first.
    const std::vector<HitInfo>& blastHits() const { return blast_; }

  private:
    bool own(const Object* o) const;

    bool exploded_ = false;
    bool contact_ = false;
    Vec3 contactPoint_;
    float age_ = 0;
    std::vector<HitInfo> blast_;
};

}  // namespace cb
