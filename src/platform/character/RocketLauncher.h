#pragma once
// A weapon that fires a projectile: a copy of `rocket` (a template whose root carries a Rocket and a
// rigid body) leaves the muzzle toward the fire target at `speed`, put down to the holder.
#include "platform/character/EffectPool.h"
#include "platform/character/Weapon.h"

namespace cb {

class RocketLauncher : public Weapon {
  public:
    TemplateRef rocket;
    float speed = 30;
    AssetRef<Material> flashMaterial;  // unset: no flash at the muzzle
    float flashSize = 0.45f;

    RocketLauncher() {
        fireRate = 1;
        magazineSize = ammo = 1;
        reloadTime = 2;
    }
    static void describe(Type<RocketLauncher>& t);
    bool fire(const Vec3& target) override;
    void onFrame() override;
    void onDestroy() override;

    // The rocket that left last, while it flies.
    Object* lastRocket() const { return last_.get(); }

  private:
    Ref<Object> last_;
    EffectLook flashLook_;
    EffectPool flashes_{"LaunchFlash", 2};
};

}  // namespace cb
