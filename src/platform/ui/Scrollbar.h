#pragma once
// A scrollbar: a value 0..1 shown by a handle that covers `size` of its track. Dragging it (when
// interactable) moves the value; numberOfSteps > 1 snaps it to that many places.
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/ui/Slider.h"

namespace cb {

class Scrollbar : public Selectable {
  public:
    float value = 0;
    float size = 0.2f;
    int numberOfSteps = 0;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> handleRect;
    std::vector<Binding> onValueChanged;

    static void describe(Type<Scrollbar>& t);
    void onLateFrame() override;
    void pointerDown(float x, float y, const UiRect& rect) override;
    void pointerDrag(float x, float y, const UiRect& rect) override;

    void setValue(float v);
    void apply();

  private:
    float grab_ = 0;  // where along the handle the pointer took hold
};

}  // namespace cb
