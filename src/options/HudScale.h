#pragma once
// Scales the pieces of the HUD (health bar, objective panel, buttons, minimap, touch controls) by the
// player's HUD scale, each zoomed about its anchor: its size and its offset from the anchor grow and
// shrink together, so the pieces that share a corner or an edge keep their places among themselves
// and never run into each other as they grow.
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
    struct Base {
        Vec3 scale;
        Vec3 position;
    };
    std::vector<Base> base_;
    float applied_ = -1;
};

}  // namespace cb
