#pragma once
// A gun whose shots arrive at once: one ray from the muzzle toward the fire target (turned by up to
// `spread` degrees, drawn from the game's seeded random), the nearest of its first 64 hits that is
// neither a trigger nor part of the shooter takes it. That object's components get "OnHit" with the
// hit record; the gun's own object gets "OnDealtHit" with the same record (attackers listen there).
// Each shot shows a muzzle flash, a tracer and, where it lands, a spark and, on what stands still (no
// rigid body, no character), an impact mark, with the shot and impact sounds.
#include <array>

#include "platform/character/EffectPool.h"
#include "platform/character/HitInfo.h"
#include "platform/character/Weapon.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/render/Material.h"

namespace cb {

class HitScanGun : public Weapon {
  public:
    static constexpr int kMaxHits = 64;

    float damage = 25;
    float range = 100;
    float spread = 1;                   // degrees off the aim line at most
    LayerMask mask{~(1u << 2)};         // everything but "Ignore Raycast"
    AssetRef<Material> flashMaterial;   // unset: no flash (and no spark)
    AssetRef<Material> tracerMaterial;  // unset: no tracer
    AssetRef<Material> impactMaterial;  // unset: no impact mark
    AssetRef<AudioClip> impactSound;
    float flashSize = 0.12f;
    float tracerWidth = 0.025f;
    float impactSize = 0.12f;
    float impactTime = 8;  // seconds an impact mark stays

    // What the last shot did, for tests and tools.
    struct Shot {
        Vec3 origin, direction, end;
        bool hit = false;
        bool still = false;  // what it hit does not move: a mark there stays on it
        HitInfo info;
    };

    static void describe(Type<HitScanGun>& t);
    bool fire(const Vec3& target) override;
    void onFrame() override;
    void onDestroy() override;

    const Shot& lastShot() const { return lastShot_; }
    int shotsFired() const { return shots_; }
    const EffectPool& impactMarks() const { return marks_; }
    const EffectPool& tracers() const { return tracers_; }
    const EffectPool& flashes() const { return flashes_; }

  private:
    Vec3 scatter(Vec3 direction) const;
    void showEffects(const Shot& shot);

    std::array<RaycastHit, kMaxHits> hits_{};
    Shot lastShot_;
    int shots_ = 0;
    EffectLook flashLook_, tracerLook_, markLook_, sparkLook_;
    EffectPool flashes_{"MuzzleFlash", 2}, tracers_{"Tracer", 4}, marks_{"ImpactMark", 16},
        sparks_{"Spark", 3};
};

}  // namespace cb
