/*
 * Turns presses and drags along a track into a value from 0 to 1 and places the handle to match.
 * pointerDown stores in grab_ where the handle is held, pointerDrag uses it to find the value, and
 * setValue snaps, stores and announces it.
 */
#include "platform/ui/Scrollbar.h"

#include <cmath>

#include "platform/ui/UiLayout.h"

namespace cb {

void Scrollbar::describe(Type<Scrollbar>& t) {
    t.field("interactable", &Scrollbar::interactable)
        .field("value", &Scrollbar::value)
        .field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .field("direction", &Scrollbar::direction)
        .field("handleRect", &Scrollbar::handleRect)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .field("normalColor", &Scrollbar::normalColor)
        .field("pressedColor", &Scrollbar::pressedColor)
        .field("disabledColor", &Scrollbar::disabledColor);
}

void Scrollbar::setValue(float v) {
    v = clamp01(v);
    // With 5 steps, 0.4 becomes round(1.6) / 4 = 0.5.
    if (numberOfSteps > 1)
        v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (v == value) return;
    value = v;
    apply();
    // A copy, since a binding may change onValueChanged while the loop runs.
    const std::vector<Binding> calls = onValueChanged;
    for (const Binding& b : calls) b.call();
}

void Scrollbar::apply() {
    const float s = clamp01(size);
    const float start = clamp01(value) * (1 - s);
    if (RectTransform* handle = handleRect.get()) setAnchorSpan(*handle, direction, start, start + s);
}

void Scrollbar::onLateFrame() {
    // Picks up value or size when they were written directly, without setValue.
    apply();
}

void Scrollbar::pointerDown(float x, float y, const UiRect& rect) {
    const float s = clamp01(size);
    const float at = fractionAlong(rect, direction, x, y);
    const float start = clamp01(value) * (1 - s);
    // Taking the handle keeps the grip; a press on the track jumps the handle's middle there.
    grab_ = (at >= start && at <= start + s) ? at - start : s / 2;
    pointerDrag(x, y, rect);
}

void Scrollbar::pointerDrag(float x, float y, const UiRect& rect) {
    const float s = clamp01(size);
    const float at = fractionAlong(rect, direction, x, y);
    // A handle as long as the track has no room to move, so the value is 0 and nothing is divided
    // by zero.
    setValue(s >= 1 ? 0 : (at - grab_) / (1 - s));
}

}  // namespace cb
