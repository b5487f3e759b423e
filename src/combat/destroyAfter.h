#pragma once
// Removes its object once it has lived destroyTime seconds of game time (0: on its first frame).
#include "platform/engine/Engine.h"

namespace cb {

class destroyAfter : public Component {
  public:
    float destroyTime = 5;

    static void describe(Type<destroyAfter>& t);
    void onFrame() override;

  private:
    float timer = 0;  // seconds lived so far
};

}  // namespace cb
