/*
 * Drives coroutine routines for an engine: notes what each one waits for, resumes it when that
 * wait is over and frees its frame. startRoutine runs a routine to its first wait through advance;
 * runRoutines then steps the listed entries, with stepRoutine going down to the innermost awaited
 * child first. Stopping or finishing a routine just clears its owner reference, and sweepRoutines
 * destroys the frames of entries without an owner.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"

namespace cb {

// The deadline is absolute, on the clock that realtime picks: wait(2) at time 10 gives until = 12.
// The promise's clock must be set before the first resume, as startRoutine and advance do.
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    const TimeState& t = *p.clock;
    p.wait = realtime ? Routine::WaitKind::Realtime : Routine::WaitKind::Seconds;
    p.until = (realtime ? t.unscaledTime : t.time) + seconds;
    // Makes even wait(0) last until a later frame, since ready() asks for a higher frameCount.
    p.frame = t.frameCount;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Frame;
    p.frame = p.clock->frameCount;
}

// ---- the engine's routines ------------------------------------------------------------------------

void Engine::startRoutine(Component* owner, Routine routine) {
    if (!owner || !routine) return;
    if (!owner->object().activeInHierarchy()) {
        Log::warning("routine not started: " + owner->object().path() + " is inactive");
        return;
    }
    Routine::Handle h = routine.release();
    h.promise().clock = &time_;
    // Listed before its first run, so stopAllRoutines called from inside the routine finds it;
    // startFrame keeps runRoutines from stepping it again in this frame.
    routines_.push_back({RefBase(owner), h, time_.frameCount});
    advance(h);
}

void Engine::advance(Routine::Handle h) {
    h.resume();
    // An awaited routine runs at once up to its own first wait.
    while (!h.done() && h.promise().wait == Routine::WaitKind::Child && h.promise().child &&
           !h.promise().childStarted) {
        h.promise().childStarted = true;
        Routine::Handle child = h.promise().child;
        child.promise().clock = h.promise().clock;
        advance(child);
        // A child that still waits leaves the parent in WaitKind::Child for stepRoutine. A
        // finished one is freed and the parent resumed, perhaps straight into another child, hence
        // the loop.
        if (!child.done()) break;
        child.destroy();
        h.promise().child = {};
        h.promise().wait = Routine::WaitKind::None;
        h.resume();
    }
}

bool Engine::ready(Routine::promise_type& p) const {
    switch (p.wait) {
        case Routine::WaitKind::None:
            return true;
        case Routine::WaitKind::Seconds:
            // The epsilon lets a deadline count as reached when rounding leaves the clock just
            // short of it.
            return time_.frameCount > p.frame && time_.time + kTimeEpsilon >= p.until;
        case Routine::WaitKind::Realtime:
            return time_.frameCount > p.frame && time_.unscaledTime + kTimeEpsilon >= p.until;
        case Routine::WaitKind::Frame:
            return time_.frameCount > p.frame;
        case Routine::WaitKind::Until:
            return p.condition && p.condition();
        case Routine::WaitKind::Child:
            return false;
    }
    return false;
}

bool Engine::stepRoutine(Routine::Handle h) {
    if (h.done()) return true;
    auto& p = h.promise();
    if (p.wait == Routine::WaitKind::Child && p.child) {
        // Once the child ends, its parent goes on in the same step.
        if (!stepRoutine(p.child)) return false;
        p.child.destroy();
        p.child = {};
        p.wait = Routine::WaitKind::None;
    } else if (!ready(p)) {
        return false;
    }
    p.wait = Routine::WaitKind::None;
    advance(h);
    return h.done();
}

void Engine::runRoutines() {
    // Routines started during this pass lie beyond n and wait for a later one.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Read afresh: a step may start routines and grow the list.
        if (!routines_[i].handle || routines_[i].startFrame >= time_.frameCount) continue;
        auto* owner = static_cast<Component*>(routines_[i].owner.target());
        if (!owner || owner->destroying_) {
            routines_[i].owner.reset();
            continue;
        }
        if (stepRoutine(routines_[i].handle)) routines_[i].owner.reset();
    }
    sweepRoutines();
}

void Engine::stopAllRoutines(Component* owner) {
    for (RoutineEntry& r : routines_) {
        // The caller may be one of these routines, so its frame has to survive this call.
        if (r.owner.target() == owner) r.owner.reset();
    }
}

void Engine::sweepRoutines() {
    // Frames are freed here, never while one of them may be running.
    if (sweeping_) return;
    // Destroying a frame runs the destructors of its locals, which may lead back here; the flag
    // turns that call away.
    sweeping_ = true;
    std::vector<RoutineEntry> keep;
    std::vector<Routine::Handle> dead;
    for (RoutineEntry& r : routines_) {
        if (r.owner.target())
            keep.push_back(r);
        else if (r.handle)
            dead.push_back(r.handle);
    }
    // The list is swapped first, so those destructors don't find dead handles in it.
    routines_.swap(keep);
    for (Routine::Handle h : dead) h.destroy();
    sweeping_ = false;
}

}  // namespace cb
