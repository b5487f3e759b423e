#pragma once
// A toggle: a click (when interactable) turns it on or off and runs its bindings. While on, its
// `graphic` (a check mark, a lit bar) is shown.
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/ui/Selectable.h"

namespace cb {

class Toggle : public Selectable {
  public:
    bool isOn = false;
    Ref<Object> graphic;
    std::vector<Binding> onValueChanged;  // run after a click turned it

    static void describe(Type<Toggle>& t);
    void onLateFrame() override;
    void pointerUp(bool over) override;

    // Sets it; runs onValueChanged when it changed.
    void setIsOn(bool on);
    // Shows the graphic as it stands.
    void apply();
};

}  // namespace cb
