#pragma once
#include "platform/engine/Engine.h"

namespace cb {

class PhysicsWorld;

// Registers the colliders, Rigidbody, CharacterController, TriggerLog and the physics records, once.
void registerPhysicsTypes();
// Puts a physics world on an engine (once; a second call returns the first world).
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace cb
