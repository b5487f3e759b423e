#include "platform/ui/Button.h"

namespace cb {

void Button::describe(Type<Button>& t) {
    t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // A binding may deactivate this button or load a scene; the copy keeps the walk safe.
    const std::vector<Binding> calls = onClick;
    for (const Binding& b : calls) b.call();
    return true;
}

}  // namespace cb
