/*
 * Registers the radius as a field and builds the sphere shape, centre and size both scaled, that
 * stands for the collider.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"

namespace cb {

void SphereCollider::describe(Type<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape(Vec3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Kind::Sphere;
    out.center = cb::scale(center, s);
    // Absolute values keep mirrored objects from getting a negative radius: 0.5 under a scale of
    // (1, -3, 2) gives 1.5.
    out.radius = std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return out;
}

}  // namespace cb
