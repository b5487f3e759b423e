/*
 * Implements the timer and key components, whose results show up as log lines, and registers the
 * fixture types under their names.
 */
#include "FixtureTypes.h"

#include "FixtureShooter.h"
#include "FixtureTarget.h"

namespace cb {

void FixtureTimer::describe(Type<FixtureTimer>& t) {
    t.field("delay", &FixtureTimer::delay)
        .field("line", &FixtureTimer::line)
        .field("realtime", &FixtureTimer::realtime)
        .op("Ring", &FixtureTimer::Ring);
}

void FixtureTimer::onStart() {
    // Read once at start, so changing realtime or delay later does not move a pending ring; both
    // paths end in Ring.
    if (realtime)
        startRoutine(ringLater());
    else
        invoke("Ring", delay);
}

void FixtureTimer::Ring() {
    Log::info(line);
}

Routine FixtureTimer::ringLater() {
    co_await waitRealtime(delay);
    Ring();
}

void FixtureKeys::describe(Type<FixtureKeys>& t) {
    t.field("key", &FixtureKeys::key).field("heldFrames", &FixtureKeys::heldFrames);
}

void FixtureKeys::onFrame() {
    const Input& in = engine().input();
    if (in.down(key)) Log::info(keyName(key) + " down");
    // Never reset on release, so the count runs on across separate presses.
    if (in.held(key)) ++heldFrames;
    if (in.up(key)) Log::info(keyName(key) + " up");
}

void registerFixtureTypes() {
    registerFixtureProbe();
    registry().add<FixtureTimer>("FixtureTimer");
    registry().add<FixtureKeys>("FixtureKeys");
    registry().add<FixtureShooter>("FixtureShooter");
    registry().add<FixtureTarget>("FixtureTarget");
}

}  // namespace cb
