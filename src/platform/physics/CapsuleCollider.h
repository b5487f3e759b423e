#pragma once
#include "platform/physics/Collider.h"

namespace cb {

// A cylinder with half-sphere ends; `height` runs end to end along `direction` (0 x, 1 y, 2 z) and is
// never less than the diameter.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    std::int32_t direction = 1;
    static void describe(Type<CapsuleCollider>& t);
    ColliderShape shape(Vec3 scale) const override;
};

}  // namespace cb
