#pragma once
// A weapon's own supply of short-lived effect objects (flashes, tracers, impact marks): each is a mesh
// shown for its lifetime in game time, scaling and shrinking as it goes, then hidden until the pool
// hands it out again; when every one is showing, the oldest is taken. A hidden effect keeps its object
// and renderer and only drops its mesh, so a burst of fire does not churn the renderer lists. The
// weapon animates its pools every frame and destroys them with itself.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cb {

class MeshRenderer;

struct EffectLook {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    float lifetime = 0.05f;
    Vec3 endScale{1, 1, 1};  // times the starting scale, reached at the end
    float shrinkFrom = 1;    // from this fraction of the lifetime on it shrinks to nothing; 1: never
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
    // Scales what is showing to the engine's game time and hides what has had its time, but never in
    // the frame it was shown: at a low frame rate a flash still shows in the one frame it fired.
    void update(const Engine& engine);
    void destroyAll(Engine& engine);

    // Effects made so far (showing or hidden), and how many show.
    std::size_t size() const { return items_.size(); }
    std::size_t showing() const;
    bool isShowing(const Object* effect) const;

  private:
    struct Item {
        Ref<Object> object;
        Ref<MeshRenderer> renderer;
        double start = 0;
        long long frame = 0;  // the frame it was shown in
        float lifetime = 0, shrinkFrom = 1;
        Vec3 scale, endScale;
        bool showing = false;
        bool still = false;  // keeps its scale until it shrinks: nothing to do until then
    };
    void hide(Item& item);

    std::string name_;
    std::size_t capacity_;
    std::vector<Item> items_;
    std::size_t cursor_ = 0;
    std::size_t showing_ = 0;
};

}  // namespace cb
