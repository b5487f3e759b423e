#pragma once
// The minimap pack's map: it stays over its followed target, at its own height.
#include "platform/engine/Engine.h"

namespace cb {

class Minimap : public Component {
  public:
    Ref<Object> target;

    static void describe(Type<Minimap>& t);
    void onLateFrame() override;
};

}  // namespace cb
