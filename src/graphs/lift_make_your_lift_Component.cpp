/*
 * Offers the graph's two keys to the scene as named fields and to code as getters and setters.
 */
#include "graphs/lift_make_your_lift_Component.h"

namespace cb {

void lift_make_your_lift_Component::describe(Type<lift_make_your_lift_Component>& t) {
    t.field("BOTTOM", &lift_make_your_lift_Component::bottomOf)
        .field("TOP", &lift_make_your_lift_Component::topOf);
}

// Hands out a reference, so a write lands in the graph itself. After onCreate has dropped the
// graph, droppedKey_ takes the write and the getters return Key::None.
Key& lift_make_your_lift_Component::bottomOf(lift_make_your_lift_Component& c) {
    return c.ExposedVariables ? c.ExposedVariables->BOTTOM : c.droppedKey_;
}

Key& lift_make_your_lift_Component::topOf(lift_make_your_lift_Component& c) {
    return c.ExposedVariables ? c.ExposedVariables->TOP : c.droppedKey_;
}

Key lift_make_your_lift_Component::BOTTOM() const {
    return ExposedVariables ? ExposedVariables->BOTTOM : Key::None;
}
void lift_make_your_lift_Component::BOTTOM(Key key) {
    bottomOf(*this) = key;
}
Key lift_make_your_lift_Component::TOP() const {
    return ExposedVariables ? ExposedVariables->TOP : Key::None;
}
void lift_make_your_lift_Component::TOP(Key key) {
    topOf(*this) = key;
}

}  // namespace cb
