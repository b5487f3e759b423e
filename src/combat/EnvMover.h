#pragma once
// Scrolls scenery along its own x axis at Speed units per second, every physics step; once it reaches
// x = 1000 in the world it is put back at x = -1000 (the overshoot dropped). Moving the other way it
// never wraps.
#include "platform/engine/Engine.h"

namespace cb {

class EnvMover : public Component {
  public:
    float Speed = 5;

    static void describe(Type<EnvMover>& t);
    void onPhysicsStep() override;

  private:
    float XPosition = 0;  // read by nothing
    Vec3 pos;             // the world position last read
};

}  // namespace cb
