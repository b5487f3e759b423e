/*
 * Flips isOn on a click, shows or hides the graphic to match, then runs the bindings. onLateFrame
 * repeats apply, so a directly written isOn shows too.
 */
#include "platform/ui/Toggle.h"

namespace cb {

void Toggle::describe(Type<Toggle>& t) {
    t.field("interactable", &Toggle::interactable)
        .field("isOn", &Toggle::isOn)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .field("normalColor", &Toggle::normalColor)
        .field("pressedColor", &Toggle::pressedColor)
        .field("disabledColor", &Toggle::disabledColor);
}

void Toggle::setIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    apply();
    // A copy, so a binding may change onValueChanged while the loop runs.
    const std::vector<Binding> calls = onValueChanged;
    for (const Binding& b : calls) b.call();
}

void Toggle::apply() {
    // Calls setActive only on a difference, since this runs every frame.
    if (Object* g = graphic.get(); g && g->activeSelf() != isOn) g->setActive(isOn);
}

void Toggle::onLateFrame() {
    apply();
}

void Toggle::pointerUp(bool over) {
    if (over && reachable()) setIsOn(!isOn);
}

}  // namespace cb
