#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"

namespace cb {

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
