#pragma once
#include "platform/physics/Collider.h"

namespace cb {

class BoxCollider : public Collider {
  public:
    Vec3 size = Vec3::one();  // edge lengths in the object's frame
    static void describe(Type<BoxCollider>& t);
    ColliderShape shape(Vec3 scale) const override;
};

}  // namespace cb
