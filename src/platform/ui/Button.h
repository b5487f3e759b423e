#pragma once
// A button: when pressed (tap, click, or a scenario's tap step) and interactable, runs its bindings in
// order. A button that is not interactable swallows nothing and calls nothing: a tap on it falls
// through to whatever lies below.
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Button : public Selectable {
  public:
    std::vector<Binding> onClick;

    static void describe(Type<Button>& t);
    // Runs the bindings if the button can be pressed now; false when it could not.
    bool press();
    void pointerUp(bool over) override;
};

}  // namespace cb
