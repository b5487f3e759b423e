#include "platform/ui/Button.h"

namespace cb {

void Button::describe(Type<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // A binding may deactivate this button or load a scene; the copy keeps the walk safe.
    const std::vector<Binding> calls = onClick;
    for (const Binding& b : calls) b.call();
    return true;
}

void Button::pointerUp(bool over) {
    if (over) press();
}

}  // namespace cb
