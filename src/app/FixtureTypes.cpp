/*
 * Small components for fixture scenes, with the registration that makes them known to the type
 * registry. Each describe lists fields and ops under string names, and those names tie text to the
 * members. The ops mostly do one thing and leave a visible trace, such as a log line, a changed
 * count or a stored number, that a scenario can look for.
 */
#include "app/FixtureTypes.h"

#include "app/FixtureShooter.h"
#include "app/FixtureTarget.h"
#include "platform/engine/Store.h"

namespace cb {

void FixtureProbe::describe(Type<FixtureProbe>& t) {
    t.field("flag", &FixtureProbe::flag)
        .field("count", &FixtureProbe::count)
        .field("speed", &FixtureProbe::speed)
        .field("label", &FixtureProbe::label)
        .field("offset", &FixtureProbe::offset)
        .field("tint", &FixtureProbe::tint)
        .field("mask", &FixtureProbe::mask)
        .field("key", &FixtureProbe::key)
        .field("mode", &FixtureProbe::mode)
        .field("counts", &FixtureProbe::counts)
        .field("slots", &FixtureProbe::slots)
        .field("target", &FixtureProbe::target)
        .field("peer", &FixtureProbe::peer)
        .field("friends", &FixtureProbe::friends)
        .field("spawn", &FixtureProbe::spawn)
        .field("arg", &FixtureProbe::arg)
        .op("Say", &FixtureProbe::Say)
        .op("Bump", &FixtureProbe::Bump)
        .op("Add", &FixtureProbe::Add)
        .op("SetTimeScale", &FixtureProbe::SetTimeScale)
        .op("SaveCount", &FixtureProbe::SaveCount)
        .op("Vanish", &FixtureProbe::Vanish)
        .op("HideTarget", &FixtureProbe::HideTarget)
        .op("LoadScene", &FixtureProbe::LoadScene);
}

void FixtureProbe::Say(std::string text) {
    Log::info(text);
}

void FixtureProbe::Bump() {
    ++count;
    Log::info(object().name() + " count " + std::to_string(count));
}

// Unlike Bump, this changes the count without writing a log line.
void FixtureProbe::Add(std::int32_t n) {
    count += n;
}

void FixtureProbe::SetTimeScale(float scale) {
    Time::setTimeScale(scale);
}

void FixtureProbe::SaveCount() {
    // The key is fixed, so probes that save overwrite one another's number.
    engine().store().setInt("FixtureCount", count);
}

void FixtureProbe::Vanish() {
    engine().destroy(&object());
}

void FixtureProbe::HideTarget() {
    // Does nothing when the target is unset or no longer there.
    if (target) target->setActive(false);
}

void FixtureProbe::LoadScene(std::string name) {
    engine().loadScene(name);
}

void FixtureTimer::describe(Type<FixtureTimer>& t) {
    t.field("delay", &FixtureTimer::delay)
        .field("line", &FixtureTimer::line)
        .field("realtime", &FixtureTimer::realtime)
        .op("Ring", &FixtureTimer::Ring);
}

// Two ways to the same Ring: a routine that waits in real time, or an invoke by name. The string
// must match the op listed in describe.
void FixtureTimer::onStart() {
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

// Writes a line on press and on release. heldFrames is not cleared on release, so it adds up over
// several presses.
void FixtureKeys::onFrame() {
    const Input& in = engine().input();
    if (in.down(key)) Log::info(keyName(key) + " down");
    if (in.held(key)) ++heldFrames;
    if (in.up(key)) Log::info(keyName(key) + " up");
}

// Call this before loading scenes that use these types. The string names must stay as they are,
// since text refers to types and enum values by them.
void registerFixtureTypes() {
    registry().addEnum<FixtureMode>("FixtureMode", {{"Idle", 0}, {"Running", 1}, {"Done", 2}});
    registry().add<FixtureProbe>("FixtureProbe");
    registry().add<FixtureTimer>("FixtureTimer");
    registry().add<FixtureKeys>("FixtureKeys");
    registry().add<FixtureShooter>("FixtureShooter");
    registry().add<FixtureTarget>("FixtureTarget");
}

}  // namespace cb
