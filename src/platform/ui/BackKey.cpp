/*
 * Turns the back key into a press of one button; the choice is made anew on each call, so a panel
 * that opened or closed since needs no bookkeeping here.
 */
#include "platform/ui/BackKey.h"

namespace cb {

void BackKey::describe(Type<BackKey>& t) {
    t.field("button", &BackKey::button).field("order", &BackKey::order);
}

BackKey* BackKey::top(const Engine& engine) {
    BackKey* best = nullptr;
    for (BackKey* b : engine.findObjectsOfType<BackKey>()) {
        if (!b->enabled() || !b->button.get()) continue;
        // Strictly greater, so of equal orders the first one found stays.
        if (!best || b->order > best->order) best = b;
    }
    return best;
}

Button* BackKey::pressBack(const Engine& engine) {
    BackKey* best = top(engine);
    Button* button = best ? best->button.get() : nullptr;
    // A press the button refuses gives null; no BackKey of lower order is tried in its place.
    return button && button->press() ? button : nullptr;
}

}  // namespace cb
