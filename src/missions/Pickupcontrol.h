#pragma once
// A pickup truck that carries two soldiers at two mount points: it spawns them when it starts, each from
// a template drawn at random, and removes itself 5 seconds after both are gone.
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class Pickupcontrol : public Component {
  public:
    // Seconds from the second soldier's end to the pickup's removal.
    static constexpr float kRemoveAfter = 5;

    // Unset: the component's own object.
    Ref<Object> Pickup;
    std::vector<TemplateRef> SoldierPrefebs;
    // Unset: the first and second child of the component's object.
    Ref<Object> Position1;
    Ref<Object> Position2;
    // The removal has not been scheduled yet.
    bool Check = true;
    // The two spawned soldiers.
    std::vector<Ref<Object>> SoldierInstance;

    static void describe(Type<Pickupcontrol>& t);
    void onStart() override;
    void onFrame() override;

  private:
    Object* mount(Object* at, std::size_t entry);
};

}  // namespace cb
