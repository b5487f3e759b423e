#pragma once
// The on-screen look area: a finger dragged over it turns the view. Each frame's movement goes to the
// input's axes "<axis> X" and "<axis> Y" in tenths of a pixel, as the mouse's does.
#include <string>

#include "platform/ui/Selectable.h"

namespace cb {

class TouchLookPad : public Selectable {
  public:
    std::string axis = "Touch Look";

    static void describe(Type<TouchLookPad>& t);

    void pointerDown(float x, float y, const UiRect& rect) override;
    void pointerDrag(float x, float y, const UiRect& rect) override;
    void pointerUp(bool over) override;
    void onDisable() override;

  private:
    void set(float dx, float dy);
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace cb
