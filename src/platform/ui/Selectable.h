#pragma once
// What taps can reach: buttons, sliders, scrollbars. The UI system finds the top-most interactable one
// under a pointer and hands it the press, drag and release. Pictures on the same object are tinted by
// its state (normal, held, not interactable).
#include "platform/engine/Engine.h"

namespace cb {

struct UiRect;

class Selectable : public Component {
  public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, enabled and active: a tap at it reaches it.
    bool reachable() const { return interactable && isActiveAndEnabled(); }
    bool held() const { return held_; }
    Color tint() const { return !interactable ? disabledColor : held_ ? pressedColor : normalColor; }

    // Pointer events in screen pixels, with this object's rectangle on screen.
    virtual void pointerDown(float /*x*/, float /*y*/, const UiRect& /*rect*/) {}
    virtual void pointerDrag(float /*x*/, float /*y*/, const UiRect& /*rect*/) {}
    // The pointer went up; `over` when it went up over this object (a click).
    virtual void pointerUp(bool /*over*/) {}

  private:
    friend class UiSystem;
    bool held_ = false;
};

}  // namespace cb
