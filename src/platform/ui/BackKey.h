#pragma once
// The menus' back sequence: the back key (Escape, and a phone's back key, which the backend reads as
// Escape) presses the button of the live BackKey with the highest order, as a tap would. A BackKey is
// live while its object is active, so one on a panel acts while the panel is open: the pause button's
// pauses play, the pause panel's resumes, an options screen's goes back out of it.
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"

namespace cb {

class BackKey : public Component {
  public:
    Ref<Button> button;
    // Of the live ones, the highest order takes the key (ties: the first in the scene).
    std::int32_t order = 0;

    static void describe(Type<BackKey>& t);

    // The live BackKey that takes the back key now, or null.
    static BackKey* top(const Engine& engine);
    // What the UI system does when the back key goes down; the button pressed, or null.
    static Button* pressBack(const Engine& engine);
};

}  // namespace cb
