#pragma once
// An on-screen button held by a finger: the input's axis `axis` reads 1 while it is held and 0
// otherwise, for the player's binding table (fire, aim, crouch, jump, weapon, reload). A tap that comes and
// goes between two frames still holds it for one frame, so the press is seen.
#include <string>

#include "platform/ui/Selectable.h"

namespace cb {

class TouchButton : public Selectable {
  public:
    std::string axis = "Touch Fire";

    static void describe(Type<TouchButton>& t);

    void pointerDown(float x, float y, const UiRect& rect) override;
    void pointerUp(bool over) override;
    void onLateFrame() override;
    void onDisable() override;

  private:
    long long downFrame_ = -1;
    bool releaseLater_ = false;
};

}  // namespace cb
