#pragma once
// Spins a wheel about its own x axis at `speed` degrees per second of game time.
#include "platform/engine/Engine.h"

namespace cb {

class TireRotate : public Component {
  public:
    float speed = 5;

    static void describe(Type<TireRotate>& t);
    void onFrame() override;
};

}  // namespace cb
