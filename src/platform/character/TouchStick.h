#pragma once
// An on-screen stick: a finger on it pushes the knob away from the middle, and the push (0 in the
// dead zone, 1 at `radius` and beyond) goes to the input's axes "<axis> X" and "<axis> Y", read by the
// player's binding table like any stick. Letting go, or the stick going away, centres it.
#include <string>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace cb {

class TouchStick : public Selectable {
  public:
    std::string axis = "Touch Move";
    // In the stick's own units (its rectangle's size).
    float radius = 80;
    // A fraction of the radius that reads as centred.
    float deadZone = 0.15f;
    // Moved with the finger; may be unset.
    Ref<RectTransform> knob;

    static void describe(Type<TouchStick>& t);

    void pointerDown(float x, float y, const UiRect& rect) override;
    void pointerDrag(float x, float y, const UiRect& rect) override;
    void pointerUp(bool over) override;
    void onDisable() override;

    Vec3 value() const { return value_; }

  private:
    void set(Vec3 v);
    Vec3 value_;
};

}  // namespace cb
