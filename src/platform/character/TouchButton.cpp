/*
 * Writes 1 to a named input axis on press and 0 on release, putting the release off when both fall
 * in the same frame.
 */
#include "platform/character/TouchButton.h"

namespace cb {

void TouchButton::describe(Type<TouchButton>& t) {
    t.field("interactable", &TouchButton::interactable).field("axis", &TouchButton::axis);
}

void TouchButton::pointerDown(float, float, const UiRect&) {
    downFrame_ = clock().frameCount();
    releaseLater_ = false;
    engine().input().setAxis(axis, 1);
}

void TouchButton::pointerUp(bool) {
    if (clock().frameCount() == downFrame_) {
        releaseLater_ = true;
        return;
    }
    engine().input().setAxis(axis, 0);
}

void TouchButton::onLateFrame() {
    // Waits for a later frame than the press, so the axis reads 1 for the press's whole frame.
    if (!releaseLater_ || clock().frameCount() == downFrame_) return;
    releaseLater_ = false;
    engine().input().setAxis(axis, 0);
}

// Clears the axis so that a button hidden while held does not stay pressed.
void TouchButton::onDisable() {
    releaseLater_ = false;
    engine().input().setAxis(axis, 0);
}

}  // namespace cb
