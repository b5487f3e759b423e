/*
 * Sets physics up in two separate steps: registerPhysicsTypes() fills the shared registry, and
 * installPhysics() gives one engine its world. Neither calls the other, and repeating either adds
 * nothing.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TriggerLog.h"

namespace cb {

void registerPhysicsTypes() {
    static bool done = false;
    if (done) return;
    // Set before the first add, so a nested call would return at once.
    done = true;
    Registry& r = registry();
    r.add<Collider>("Collider");  // first, so the shapes find it as their base
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<CharacterController>("CharacterController");
    r.add<Rigidbody>("Rigidbody");
    r.add<TriggerLog>("TriggerLog");
    // The numbers are written out by hand, so they must stay equal to the values of ForceMode.
    r.addEnum<ForceMode>("ForceMode",
                         {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
    r.add<Collision>("Collision");
    r.add<ControllerHit>("ControllerHit");
    r.add<RaycastHit>("RaycastHit");
}

PhysicsWorld& installPhysics(Engine& engine) {
    if (PhysicsWorld* w = engine.subsystem<PhysicsWorld>()) return *w;
    auto world = std::make_unique<PhysicsWorld>(engine);
    // Taken before the move, which empties `world`; the object itself stays where it is on the
    // heap, so the reference remains good.
    PhysicsWorld& ref = *world;
    engine.addSubsystem(std::move(world));
    return ref;
}

}  // namespace cb
