/*
 * Passes a component's requests on to the engine of its object; the clock, random numbers, timed
 * calls and routines therefore need an object to be attached first.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"

namespace cb {

std::size_t detail::newCastSlot() {
    // Atomic, so two types first looked up on different threads get different slots.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

Component::~Component() = default;

void Component::setType(const TypeInfo& type) {
    type_ = &type;
    // Points into the TypeInfo, which must outlive the component.
    casts_ = &type.casts;
}

Clock Component::clock() const {
    return engine().clock();
}

Random& Component::random() const {
    return engine().random();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before an object is attached only the flag changes.
    if (object_) engine().setComponentEnabled(this, enabled);
}

void Component::invoke(std::string_view op, float seconds) {
    engine().invoke(this, op, seconds);
}

void Component::invoke(std::string_view op, float seconds, Value arg) {
    engine().invoke(this, op, seconds, std::move(arg));
}

void Component::startRoutine(Routine routine) {
    engine().startRoutine(this, std::move(routine));
}

void Component::stopAllRoutines() {
    engine().stopAllRoutines(this);
}

}  // namespace cb
