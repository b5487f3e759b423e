/*
 * Ties a collider's stay in the physics world to its component callbacks: enabling enrolls it,
 * disabling or destroying withdraws it.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Engine.h"
#include "platform/physics/BulletWorld.h"

namespace cb {

void Collider::describe(Type<Collider>& t) {
    t.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!world_) return nullptr;
    auto it = world_->byObject.find(&object());
    // The body is shared through the object's binding, which can exist for colliders alone, so
    // null also comes back for a collider in the world without a Rigidbody.
    return it == world_->byObject.end() ? nullptr : it->second->body;
}

namespace {
// Said once per engine.
struct ColliderWithoutWorld {
    bool told = false;
};
}  // namespace

void Collider::onEnable() {
    if (physics::BulletWorld* w = physics::worldOf(engine())) {
        w->enroll(*this);
    } else {
        bool& told = engine().context<ColliderWithoutWorld>().told;
        if (!told) Log::warning(type().name + " on " + object().path() + ": the engine has no physics world");
        told = true;
    }
}

void Collider::onDisable() {
    if (world_) world_->withdraw(*this);
}

void Collider::onDestroy() {
    // Does nothing for a collider that never joined a world.
    if (world_) world_->withdraw(*this);
}

}  // namespace cb
