#pragma once
#include "platform/physics/Collider.h"

namespace cb {

// Scaled by the largest of the object's three scale factors, so it stays a sphere.
class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    static void describe(Type<SphereCollider>& t);
    ColliderShape shape(Vec3 scale) const override;
};

}  // namespace cb
