#pragma once
// A button: when pressed (tap, click, or a scenario's tap step) and interactable, runs its bindings in
// order. A button that is not interactable swallows nothing and calls nothing.
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"

namespace cb {

class Button : public Component {
public:
    bool interactable = true;
    std::vector<Binding> onClick;

    static void describe(Type<Button>& t);
    // Runs the bindings if the button can be pressed now; false when it could not.
    bool press();
};

}  // namespace cb
