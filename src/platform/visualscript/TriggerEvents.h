#pragma once
// The trigger-event component of the node library: it turns the physics trigger messages of its object
// into graph events. Enter comes when another collider starts to overlap the object and one of the two
// is a trigger volume, exit when the overlap ends, while-inside once per physics step while it lasts;
// each carries the other collider's object. Several graphs may listen to one component.
//
// TimesToTrigger 0 means unlimited. A positive count is used up by the three events alike: the event
// that brings it to 0 is the last one raised.
#include <cstdint>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/visualscript/GraphEvent.h"

namespace cb {

class Collider;
template <class T>
class Type;

struct TriggerEventArgs {
    Ref<Object> other;
};

class TriggerEvents : public Component {
  public:
    using Event = GraphEvent<Object*, const TriggerEventArgs&>;  // sender (this object), event
    static constexpr std::string_view Title = "Trigger Events";

    std::int32_t TimesToTrigger = 0;
    Event OnEnterTrigger, OnExitTrigger, WhileInsideTrigger;

    TriggerEvents() = default;
    TriggerEvents(const TriggerEvents& o) : Component(o), TimesToTrigger(o.TimesToTrigger) {}
    TriggerEvents& operator=(const TriggerEvents&) = delete;
    static void describe(Type<TriggerEvents>& t);

    // A new count, with the events running again if an old one had run out.
    void setTimesToTrigger(std::int32_t count);
    bool spent() const { return spent_; }

    void OnTriggerEnter(Collider* other);
    void OnTriggerExit(Collider* other);
    void OnTriggerStay(Collider* other);

  private:
    void raise(Event& event, Collider* other);
    bool spent_ = false;
};

}  // namespace cb
