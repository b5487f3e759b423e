#pragma once
// A weapon's own supply of short-lived effect objects (flashes, tracers, impact marks): each is a mesh
// with an EffectLifetime that deactivates it when its time is up, and the pool hands it out again.
// When every one is showing, the oldest is taken. The weapon destroys its pool with itself.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cb {

struct EffectLook {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    float lifetime = 0.05f;
    Vec3 endScale{1, 1, 1};
    float shrinkFrom = 1;
};

class EffectPool {
  public:
    EffectPool(std::string name, std::size_t capacity) : name_(std::move(name)), capacity_(capacity) {}
    // A copy (a weapon copied from a template or another weapon) starts with no effects of its own.
    EffectPool(const EffectPool& o) : name_(o.name_), capacity_(o.capacity_) {}
    EffectPool& operator=(const EffectPool&) = delete;

    // Shows an effect placed in the world (or under `parent`, in its frame). Null when the look has
    // no material: that effect is switched off.
    Object* show(Engine& engine, const EffectLook& look, Vec3 position, Quat rotation, Vec3 scale,
                 Object* parent = nullptr);
    void destroyAll(Engine& engine);
    // Effects made so far (showing or idle), for tests.
    std::size_t size() const { return items_.size(); }
    std::size_t showing() const;

  private:
    std::string name_;
    std::size_t capacity_;
    std::vector<Ref<Object>> items_;
    std::size_t cursor_ = 0;
};

}  // namespace cb
