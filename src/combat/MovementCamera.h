#pragma once
// Orbits its object about the vertical line through the place its target had when it started.
#include "platform/engine/Engine.h"

namespace cb {

class MovementCamera : public Component {
  public:
    Ref<Object> target;
    float speedMove = 1;

    static void describe(Type<MovementCamera>& t);

    void onStart() override;
    void onFrame() override;

  private:
    // Taken once, so a target that moves later does not drag the orbit along.
    Vec3 point;
};

}  // namespace cb
