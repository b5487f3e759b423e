#pragma once
// Scales the pieces of the HUD (health bar, objective panel, pause button, touch controls) by the
// player's HUD scale, each about its own pivot: a piece anchored to a corner keeps to its corner.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/RectTransform.h"

namespace cb {

class HudScale : public Component {
  public:
    std::vector<Ref<RectTransform>> items;

    static void describe(Type<HudScale>& t);
    void onStart() override;
    void onLateFrame() override;

  private:
    std::vector<Vec3> base_;
    float applied_ = -1;
};

}  // namespace cb
