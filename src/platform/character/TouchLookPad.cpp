/*
 * Turns finger drags into two input axes, named after `axis` with " X" and " Y" added, and zeroes
 * them on press, release and disable.
 */
#include "platform/character/TouchLookPad.h"

namespace cb {

void TouchLookPad::describe(Type<TouchLookPad>& t) {
    t.field("interactable", &TouchLookPad::interactable).field("axis", &TouchLookPad::axis);
}

// Remembers the start point, so the first drag is measured from the touch and the view does not
// jump.
void TouchLookPad::pointerDown(float x, float y, const UiRect&) {
    lastX_ = x;
    lastY_ = y;
    set(0, 0);
}

void TouchLookPad::pointerDrag(float x, float y, const UiRect&) {
    set((x - lastX_) * 0.1f, (y - lastY_) * 0.1f);
    lastX_ = x;
    lastY_ = y;
}

void TouchLookPad::pointerUp(bool) {
    set(0, 0);
}

void TouchLookPad::onDisable() {
    set(0, 0);
}

void TouchLookPad::set(float dx, float dy) {
    Input& in = engine().input();
    in.setAxis(axis + " X", dx);
    in.setAxis(axis + " Y", dy);
}

}  // namespace cb
