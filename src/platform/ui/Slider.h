#pragma once
// A slider: a value between minValue and maxValue shown by a fill rectangle and a handle, which it
// keeps in step with the value every frame. Dragging it (when interactable) sets the value from the
// pointer's place along its rectangle.
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace cb {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
  public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    std::vector<Binding> onValueChanged;  // run after a drag changed the value

    static void describe(Type<Slider>& t);
    void onLateFrame() override;
    void pointerDown(float x, float y, const UiRect& rect) override;
    void pointerDrag(float x, float y, const UiRect& rect) override;

    float normalizedValue() const;
    // Sets the value (clamped, rounded for whole numbers); runs onValueChanged when it changed.
    void setValue(float v);
    // Moves the fill and the handle to the value.
    void apply();
};

// Places a span [from, to] (fractions 0..1) along a direction on a rectangle's anchors.
void setAnchorSpan(RectTransform& rt, SliderDirection direction, float from, float to);
// The fraction 0..1 of the way along `direction` that (x, y) lies in `rect`.
float fractionAlong(const UiRect& rect, SliderDirection direction, float x, float y);

}  // namespace cb
