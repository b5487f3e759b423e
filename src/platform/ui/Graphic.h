#pragma once
// What UI pictures (images, text labels) share: a colour, and whether taps land on them. A tap that
// lands on a picture outside any interactable button goes no further.
#include "platform/engine/Engine.h"

namespace cb {

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;
};

}  // namespace cb
