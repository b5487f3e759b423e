/*
 * Lends out a limited set of mesh objects as short effects. show() takes an idle item, grows the
 * pool if there is none, and at capacity takes over one still showing; update() then ages the
 * items and hides the finished ones. cursor_ carries the turn between calls, and showing_ counts
 * the flagged items so that an idle pool costs update() almost nothing.
 */
#include "platform/character/EffectPool.h"

#include "platform/render/MeshRenderer.h"

namespace cb {

Object* EffectPool::show(Engine& engine, const EffectLook& look, Vec3 position, Quat rotation, Vec3 scale,
                         Object* parent) {
    if (!look.material || !look.mesh) return nullptr;
    // Handed out in turn, so when every one is showing the one taken is the oldest.
    Item* item = nullptr;
    const std::size_t n = items_.size();
    for (std::size_t k = 0; k < n && !item; ++k) {
        // With three items and cursor_ at 2, the order tried is 2, 0, 1. The remainder also brings
        // back a cursor left one past the end.
        const std::size_t i = (cursor_ + k) % n;
        if (!items_[i].showing) {
            item = &items_[i];
            cursor_ = i + 1;
        }
    }
    if (!item && n < capacity_) {
        Object* o = engine.createObject(name_, parent);
        item = &items_.emplace_back();
        item->object = o;
        item->renderer = o->addComponent<MeshRenderer>();
        // The new item sits at the back, so the turn goes round to the front.
        cursor_ = 0;
    }
    if (!item) {
        cursor_ %= n;
        item = &items_[cursor_++];
    }
    Object* o = item->object.get();
    MeshRenderer* r = item->renderer.get();
    if (!o || !r) {  // destroyed under us (a parent that went): start again without it
        if (item->showing) --showing_;
        // Each retry has one item fewer, so the recursion ends at a live item or a newly made one.
        items_.erase(items_.begin() + (item - items_.data()));
        return show(engine, look, position, rotation, scale, parent);
    }
    if (o->parent() != parent) o->setParent(parent, false);
    r->mesh.ptr = look.mesh;
    r->material.ptr = look.material;
    if (parent) {
        o->setLocalPosition(position);
        o->setLocalRotation(rotation);
    } else {
        o->setPosition(position);
        o->setRotation(rotation);
    }
    o->setLocalScale(scale);
    item->start = engine.time().time;
    item->frame = engine.time().frameCount;
    item->lifetime = look.lifetime;
    item->shrinkFrom = look.shrinkFrom;
    item->scale = scale;
    item->endScale = look.endScale;
    item->still = look.endScale == Vec3::one();
    // An item taken over while showing is already counted.
    if (!item->showing) ++showing_;
    item->showing = true;
    return o;
}

void EffectPool::hide(Item& item) {
    if (item.showing) --showing_;
    item.showing = false;
    if (MeshRenderer* r = item.renderer.get()) r->mesh.ptr = nullptr;
}

void EffectPool::update(const Engine& engine) {
    const double now = engine.time().time;
    const long long frame = engine.time().frameCount;
    if (showing_ == 0) return;
    for (Item& item : items_) {
        if (!item.showing) continue;
        // Subtracted as doubles and only then narrowed, so short ages stay exact late in a long
        // game.
        const float age = static_cast<float>(now - item.start);
        if (age >= item.lifetime && frame != item.frame) {
            hide(item);
            continue;
        }
        const float t = item.lifetime > 0 ? age / item.lifetime : 1.0f;
        const bool shrinks = item.shrinkFrom < 1 && t > item.shrinkFrom;
        if (item.still && !shrinks) continue;  // most of an impact mark's life: nothing to do
        Object* o = item.object.get();
        if (!o) {  // destroyed under us (a parent that went): the next show drops it
            hide(item);
            continue;
        }
        Vec3 s = scale(item.scale, lerp(Vec3::one(), item.endScale, t));
        if (shrinks) s = s * (1 - (t - item.shrinkFrom) / (1 - item.shrinkFrom));
        o->setLocalScale(s);
    }
}

// Unlike showing_, this leaves out items whose object has been destroyed but which update() or
// show() has not yet dealt with.
std::size_t EffectPool::showing() const {
    std::size_t n = 0;
    for (const Item& i : items_) n += i.showing && i.object ? 1 : 0;
    return n;
}

bool EffectPool::isShowing(const Object* effect) const {
    for (const Item& i : items_) {
        if (i.object.get() == effect) return i.showing;
    }
    return false;
}

void EffectPool::destroyAll(Engine& engine) {
    for (const Item& i : items_) {
        if (Object* o = i.object.get()) engine.destroy(o);
    }
    // cursor_ can keep its value, since the next show() finds no items, makes one and resets it.
    items_.clear();
    showing_ = 0;
}

}  // namespace cb
