#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"

namespace cb {

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) engine().setComponentEnabled(this, enabled);
}

void Component::invoke(std::string_view op, float seconds) { engine().invoke(this, op, seconds); }

void Component::invoke(std::string_view op, float seconds, Value arg) {
    engine().invoke(this, op, seconds, std::move(arg));
}

void Component::startRoutine(Routine routine) { engine().startRoutine(this, std::move(routine)); }

void Component::stopAllRoutines() { engine().stopAllRoutines(this); }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    const TimeState& t = Engine::current().time();
    auto& p = h.promise();
    p.wait = realtime ? Routine::WaitKind::Realtime : Routine::WaitKind::Seconds;
    p.until = (realtime ? t.unscaledTime : t.time) + seconds;
    p.frame = t.frameCount;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Frame;
    p.frame = Engine::current().time().frameCount;
}

}  // namespace cb
