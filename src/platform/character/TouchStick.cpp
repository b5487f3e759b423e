/*
 * Turns a finger's place over the stick into a push, moves the knob with it and writes two input
 * axes. Down and drag share one path, which measures from the rectangle's centre and limits the
 * push to length 1. Release and disabling send a zero push through the same set(), so knob, value_
 * and axes change together.
 */
#include "platform/character/TouchStick.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiLayout.h"

namespace cb {

void TouchStick::describe(Type<TouchStick>& t) {
    t.field("interactable", &TouchStick::interactable)
        .field("axis", &TouchStick::axis)
        .field("radius", &TouchStick::radius)
        .field("deadZone", &TouchStick::deadZone)
        .field("knob", &TouchStick::knob);
}

void TouchStick::pointerDown(float x, float y, const UiRect& rect) {
    pointerDrag(x, y, rect);
}

void TouchStick::pointerDrag(float x, float y, const UiRect& rect) {
    // Screen pixels per unit of the stick's own rectangle.
    const auto* rt = getComponent<RectTransform>();
    const float units = rt && rt->sizeDelta.x > 0 ? rect.width() / rt->sizeDelta.x : 1.0f;
    // At least one pixel, so a zero radius cannot divide by zero.
    const float r = std::max(radius * units, 1.0f);
    Vec3 push{(x - rect.centerX()) / r, (y - rect.centerY()) / r, 0};
    const float len = push.length();
    if (len > 1) push = push / len;
    set(push);
}

void TouchStick::pointerUp(bool) {
    set({});
}

void TouchStick::onDisable() {
    set({});
}

void TouchStick::set(Vec3 push) {
    if (RectTransform* k = knob.get()) k->anchoredPosition = push * radius;
    const float len = push.length();
    const float dz = std::clamp(deadZone, 0.0f, 0.99f);
    // The range past the dead zone is stretched to 0..1, so output starts from zero at its edge:
    // with dz 0.15, a push of 0.575 gives 0.425 / 0.85 = 0.5. A zero push takes the first branch,
    // which keeps push / len from dividing by zero.
    value_ = len <= dz ? Vec3{} : push / len * ((std::min(len, 1.0f) - dz) / (1 - dz));
    Input& in = engine().input();
    in.setAxis(axis + " X", value_.x);
    in.setAxis(axis + " Y", value_.y);
}

}  // namespace cb
