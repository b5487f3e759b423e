/*
 * Copies one key's state into the outputs, which keep it until the next call.
 */
#include "platform/visualscript/InputEventsFilter.h"

namespace cb::nodes {

void InputEventsFilter::In(const Input& input) {
    KeyDown = input.down(KeyCode);
    KeyHeld = input.held(KeyCode);
    KeyUp = input.up(KeyCode);
}

}  // namespace cb::nodes
