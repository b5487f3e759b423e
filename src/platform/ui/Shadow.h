#pragma once
// A drop shadow under the text of its object's Text: the same letters in `effectColor` (its alpha
// times the text's), `effectDistance` canvas units to the right (x) and up (y), drawn first. It keeps
// light labels readable over a bright sky.
#include "platform/engine/Engine.h"

namespace cb {

class Shadow : public Component {
  public:
    Color effectColor{0, 0, 0, 0.6f};
    Vec3 effectDistance{1.5f, -1.5f, 0};

    static void describe(Type<Shadow>& t);
};

}  // namespace cb
