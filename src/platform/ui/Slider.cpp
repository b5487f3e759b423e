/*
 * Turns a pointer position into a value, and the value into anchors. A press is handled as a drag:
 * fractionAlong gives the place along the rectangle, and setValue stores the value, calls apply
 * and then runs the bindings. onLateFrame calls apply as well, so a value written straight to the
 * field still shows, though no binding runs for it.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/ui/UiLayout.h"

namespace cb {

void Slider::describe(Type<Slider>& t) {
    t.field("interactable", &Slider::interactable)
        .field("value", &Slider::value)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("normalColor", &Slider::normalColor)
        .field("pressedColor", &Slider::pressedColor)
        .field("disabledColor", &Slider::disabledColor);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, a value of 2.5 gives
    // -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0;
    return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setValue(float v) {
    // std::clamp needs its bounds in order, and minValue may be the larger one.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    apply();
    // Runs over a copy, so a binding may change onValueChanged during the loop.
    const std::vector<Binding> calls = onValueChanged;
    for (const Binding& b : calls) b.call();
}

void Slider::apply() {
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) setAnchorSpan(*fill, direction, 0, n);
    // Both ends at n shrink the handle's anchors to one point along the direction.
    if (RectTransform* handle = handleRect.get()) setAnchorSpan(*handle, direction, n, n);
}

void Slider::onLateFrame() {
    apply();
}

void Slider::pointerDown(float x, float y, const UiRect& rect) {
    pointerDrag(x, y, rect);
}

void Slider::pointerDrag(float x, float y, const UiRect& rect) {
    setValue(lerp(minValue, maxValue, fractionAlong(rect, direction, x, y)));
}

void setAnchorSpan(RectTransform& rt, SliderDirection direction, float from, float to) {
    switch (direction) {
        case SliderDirection::LeftToRight:
            rt.anchorMin.x = from;
            rt.anchorMax.x = to;
            break;
        case SliderDirection::RightToLeft:
            // Mirrored, so `to` gives the lower anchor: 0 to 0.3 becomes 0.7 to 1.
            rt.anchorMin.x = 1 - to;
            rt.anchorMax.x = 1 - from;
            break;
        case SliderDirection::BottomToTop:
            rt.anchorMin.y = from;
            rt.anchorMax.y = to;
            break;
        case SliderDirection::TopToBottom:
            rt.anchorMin.y = 1 - to;
            rt.anchorMax.y = 1 - from;
            break;
    }
}

float fractionAlong(const UiRect& rect, SliderDirection direction, float x, float y) {
    // An empty rectangle gets a divisor of 1 instead of 0.
    const float w = rect.width() > 0 ? rect.width() : 1, h = rect.height() > 0 ? rect.height() : 1;
    switch (direction) {
        case SliderDirection::LeftToRight:
            return clamp01((x - rect.x0) / w);
        case SliderDirection::RightToLeft:
            return clamp01((rect.x1 - x) / w);
        case SliderDirection::BottomToTop:
            return clamp01((y - rect.y0) / h);
        case SliderDirection::TopToBottom:
            return clamp01((rect.y1 - y) / h);
    }
    return 0;
}

}  // namespace cb
