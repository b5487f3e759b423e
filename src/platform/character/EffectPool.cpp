#include "platform/character/EffectPool.h"

#include "platform/character/EffectLifetime.h"
#include "platform/render/MeshRenderer.h"

namespace cb {

Object* EffectPool::show(Engine& engine, const EffectLook& look, Vec3 position, Quat rotation, Vec3 scale,
                         Object* parent) {
    if (!look.material || !look.mesh) return nullptr;
    // Drop what the scene destroyed under us (a parent that went, a scene change).
    std::erase_if(items_, [](const Ref<Object>& r) { return !r; });
    // Handed out in turn, so when every one is showing the one taken is the oldest.
    Object* o = nullptr;
    const std::size_t n = items_.size();
    for (std::size_t k = 0; k < n && !o; ++k) {
        const std::size_t i = (cursor_ + k) % n;
        if (!items_[i]->activeSelf()) {
            o = items_[i].get();
            cursor_ = i + 1;
        }
    }
    if (!o && n < capacity_) {
        o = engine.createObject(name_, parent);
        o->setActive(false);
        o->addComponent<MeshRenderer>();
        o->addComponent<EffectLifetime>()->destroyAtEnd = false;
        items_.emplace_back(o);
        cursor_ = 0;
    }
    if (!o) {
        cursor_ %= n;
        o = items_[cursor_++].get();
    }
    if (o->parent() != parent) o->setParent(parent, false);
    auto* renderer = o->getComponent<MeshRenderer>();
    renderer->mesh.ptr = look.mesh;
    renderer->material.ptr = look.material;
    auto* life = o->getComponent<EffectLifetime>();
    life->lifetime = look.lifetime;
    life->endScale = look.endScale;
    life->shrinkFrom = look.shrinkFrom;
    if (parent) {
        o->setLocalPosition(position);
        o->setLocalRotation(rotation);
    } else {
        o->setPosition(position);
        o->setRotation(rotation);
    }
    o->setLocalScale(scale);
    if (o->activeSelf())
        life->restart();
    else
        o->setActive(true);
    return o;
}

std::size_t EffectPool::showing() const {
    std::size_t n = 0;
    for (const Ref<Object>& r : items_) n += r && r->activeSelf() ? 1 : 0;
    return n;
}

void EffectPool::destroyAll(Engine& engine) {
    for (const Ref<Object>& r : items_) {
        if (Object* o = r.get()) engine.destroy(o);
    }
    items_.clear();
}

}  // namespace cb
