/*
 * Runs an engine by hand, frame by frame, and checks how game time, fixed steps, scheduled calls,
 * routines and messages behave. The fixture puts one Watcher on an object named "w"; what is
 * called on it lands as text lines in a journal that the tests compare. takeJournal empties the
 * journal as it returns it, so a test takes it once before the part it wants to measure. Game time
 * moves by the frame lengths passed in rather than by the real clock, which makes exact frame
 * counts possible. The last test is the exception: it burns real time to check the measured frame
 * times.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "Watcher.h"

using namespace cb;
using cbtest::takeJournal;
using cbtest::Watcher;
using Lines = std::vector<std::string>;

namespace {
class Timing : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        cbtest::registerWatcher();
        Object* o = engine.createObject("w");
        w = o->addComponent<Watcher>();
        // Keeps per-frame entries such as "w:physics" out of the journal; tests that compare the
        // whole journal or expect it empty depend on this.
        w->quietFrames = true;
        // The first frame is spent here and its entries thrown away, so a test starts with a
        // component that has already been through a frame.
        engine.frame(1.0 / 60);
        takeJournal();
    }
    // Frames until the journal gets `line`, or -1 within `limit` frames.
    int framesUntil(const std::string& line, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            engine.frame(1.0 / 60);
            // Taking the journal on each pass also discards the other lines of that frame, so a
            // caller cannot look for them afterwards. The count starts at 1: a result of 1 means
            // the very next frame.
            auto got = takeJournal();
            if (std::find(got.begin(), got.end(), line) != got.end()) return i;
        }
        return -1;
    }
    Engine engine;
    // Owned by its object in the engine, so it must not be used once that object is destroyed.
    Watcher* w = nullptr;
};

struct Stepper : Component {
    std::vector<std::string> steps;
    Routine run() {
        steps.push_back("begin");
        co_await wait(1.0f);
        steps.push_back("after 1s");
        co_await nextFrame();
        steps.push_back("next frame");
        // The outer routine goes on only when the inner one has ended, so "after inner" always
        // follows "inner end".
        co_await inner();
        steps.push_back("after inner");
    }
    Routine inner() {
        steps.push_back("inner begin");
        co_await wait(0.5f);
        steps.push_back("inner end");
    }
};
}  // namespace

TEST_F(Timing, DeltaTimeIsScaledAndCapped) {
    engine.time().timeScale = 0.5f;
    engine.frame(0.1);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.1f);
    const double t = engine.time().time;
    engine.frame(5.0);  // a stall: capped at a third of a second
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 1.0f / 3.0f);
    // The time scale is still 0.5, and it applies after the cap: a third of a second becomes a
    // sixth of game time, not the 2.5 s that the raw 5 s would give.
    EXPECT_NEAR(engine.time().time - t, 1.0 / 6.0, 1e-6);
    engine.clock().setTimeScale(0);
    engine.frame(0.1);
    EXPECT_EQ(engine.clock().deltaTime(), 0.0f);
    EXPECT_GT(engine.clock().unscaledDeltaTime(), 0.0f);
}

// Each fixed step is fixedDeltaTime of game time, whatever the time scale: slower time means fewer steps,
// not shorter ones, so a physics step's deltaTime summed over the steps is the game time that passed.
TEST_F(Timing, AFixedStepLastsItsFixedDeltaTimeAtAnyTimeScale) {
    struct Summer : Component {
        float sum = 0;
        std::vector<float> seen;
        void onPhysicsStep() override {
            // Read inside a fixed step, the clock's deltaTime is the length of that step, not of
            // the frame around it.
            seen.push_back(clock().deltaTime());
            sum += clock().deltaTime();
        }
    };
    Summer* s = engine.createObject("s")->addComponent<Summer>();
    // One frame passes before the records are cleared, so that the new component's first frame
    // does not count in the sum.
    engine.frame(1.0 / 60);
    s->seen.clear();
    s->sum = 0;
    engine.time().timeScale = 0.5f;
    const double start = engine.time().fixedTime;
    for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60);
    ASSERT_FALSE(s->seen.empty());
    for (float d : s->seen) EXPECT_FLOAT_EQ(d, engine.time().fixedDeltaTime);
    EXPECT_NEAR(s->sum, engine.time().fixedTime - start, 1e-4);
    // 120 frames of 1/60 s at half speed make 1 s. Steps come only in whole 0.02 s pieces, so the
    // sum may be off by one step; the extra 0.001 absorbs float rounding.
    EXPECT_NEAR(s->sum, 1.0, 0.021) << "two real seconds at half speed are one game second";
}

TEST_F(Timing, TimeScalesThatAreNotNumbersOrAbsurdAreRefusedWithAWarning) {
    struct Case {
        float asked, kept;
        bool warned;
    };
    // A negative scale becomes 0 and 100 is accepted, both silently. 1e9 is cut to 100 with a
    // warning, while infinity and NaN warn and leave the scale at 1, where each round starts.
    const Case cases[] = {
        {2.5f, 2.5f, false},
        {-3, 0, false},
        {100, 100, false},
        {1e9f, 100, true},
        {std::numeric_limits<float>::infinity(), 1, true},
        {std::numeric_limits<float>::quiet_NaN(), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        engine.clock().setTimeScale(1);
        // The mark is taken after the reset to 1, so only lines logged by the call under test are
        // counted.
        const auto mark = Log::written();
        engine.clock().setTimeScale(c.asked);
        EXPECT_EQ(engine.clock().timeScale(), c.kept);
        const auto lines = Log::since(mark);
        ASSERT_EQ(lines.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(lines[0].level, LogLevel::Warning);
        }
    }
}

// A time scale written straight into the engine's time still ends the frame: the fixed steps of one
// frame are capped, and the time they could not catch up is dropped with one warning.
TEST_F(Timing, AFrameEndsWhateverTheTimeScaleAndCapsItsFixedSteps) {
    // The physics entries are needed here, because the fixed steps are counted from the journal.
    w->quietFrames = false;
    for (float scale : {1e9f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        const auto mark = Log::written();
        engine.time().timeScale = scale;
        for (int i = 0; i < 3; ++i) {
            takeJournal();
            // A third of a second is the longest frame the engine accepts. At a scale of 100 it
            // asks for over 1600 steps of 0.02 s, so the step count is checked against the limit.
            engine.frame(1.0 / 3);
            const auto calls = takeJournal();
            const auto steps = std::count(calls.begin(), calls.end(), "w:physics");
            EXPECT_GT(steps, 0);
            EXPECT_LE(steps, Engine::kMaxFixedStepsPerFrame);
            EXPECT_TRUE(std::isfinite(engine.time().time));
        }
        // The value was written past setTimeScale and its checks, so the frame itself must have
        // brought it back into range.
        EXPECT_LE(engine.time().timeScale, 100);
        EXPECT_GE(Log::since(mark).size(), 1u);
        EXPECT_LE(Log::since(mark).size(), 2u) << "one warning for the scale, at most one for the steps";
    }
    // Ordinary play is untouched by the cap: a third of a second at time scale 1 is 16 whole steps.
    engine.time().timeScale = 1;
    takeJournal();
    engine.frame(1.0 / 3);
    const auto calls = takeJournal();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "w:physics"), 16);
}

TEST_F(Timing, ScheduledCallRunsAfterItsGameTime) {
    w->invoke("Ping", 3.0f);
    // 3 s at 60 frames a second is 180 frames.
    EXPECT_EQ(framesUntil("w:ping"), 180);
}

TEST_F(Timing, ZeroDelayRunsNextFrameNeverNow) {
    w->invoke("Ping", 0);
    // Nothing has run inside invoke itself, even with no delay.
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_EQ(framesUntil("w:ping"), 1);
}

TEST_F(Timing, ScheduledCallsWaitWhileTimeStandsStill) {
    w->invoke("Ping", 0.1f);
    engine.time().timeScale = 0;
    EXPECT_EQ(framesUntil("w:ping", 100), -1);
    engine.time().timeScale = 1;
    // The 100 frames at scale 0 used up none of the delay, so the full 0.1 s, six frames, is still
    // to come.
    EXPECT_EQ(framesUntil("w:ping"), 6);
}

TEST_F(Timing, ScheduledCallsCarryTheirArgumentAndKeepOrder) {
    // The later call is scheduled first, to show that the due time decides the order. The two
    // calls due at 0.5 s then run in the order they were scheduled. 40 frames are about 0.67 s,
    // enough for all three.
    w->invoke("Say", 0.5f, Value::of("second"));
    w->invoke("Say", 0.25f, Value::of("first"));
    w->invoke("PingWith", 0.5f, Value::of(3));
    engine.runFrames(40);
    EXPECT_EQ(takeJournal(), (Lines{"w:say first", "w:say second", "w:ping 3"}));
}

TEST_F(Timing, ScheduledCallOnADestroyedComponentIsDropped) {
    w->invoke("Ping", 0.1f);
    engine.destroy(&w->object());
    engine.runFrames(30);
    // Only the journal is read from here on, since w went with its object.
    auto got = takeJournal();
    EXPECT_EQ(std::count(got.begin(), got.end(), "w:ping"), 0);
}

TEST_F(Timing, UnknownOperationIsRefusedWithALogLine) {
    const auto mark = Log::written();
    // The name is checked when the call is scheduled, not when it falls due: the refusal and its
    // log line are there without a frame being run.
    EXPECT_FALSE(w->engine().invoke(w, "Nope", 1.0f));
    ASSERT_EQ(Log::since(mark).size(), 1u);
    EXPECT_EQ(Log::since(mark)[0].text, "scheduled call: Watcher has no operation Nope");
    EXPECT_EQ(engine.pendingInvokes(), 0u);
}

TEST_F(Timing, RoutinesWaitInGameSecondsAndNest) {
    auto* s = w->object().addComponent<Stepper>();
    s->startRoutine(s->run());
    EXPECT_EQ(s->steps, (Lines{"begin"})) << "a routine runs at once up to its first wait";
    // 59 frames are about 0.983 s, just short of the first wait; the next frame completes it.
    engine.runFrames(59);
    EXPECT_EQ(s->steps.size(), 1u);
    engine.runFrames(1);
    EXPECT_EQ(s->steps, (Lines{"begin", "after 1s"}));
    // One frame ends the nextFrame wait and also starts the inner routine, which runs on to its
    // own wait, so two lines appear at once.
    engine.runFrames(1);
    EXPECT_EQ(s->steps, (Lines{"begin", "after 1s", "next frame", "inner begin"}));
    engine.time().timeScale = 0;
    engine.runFrames(100);
    EXPECT_EQ(s->steps.size(), 4u) << "game-time waits stand still with time";
    engine.time().timeScale = 1;
    // 30 frames are the 0.5 s of the inner wait; the 100 stopped frames before them did not
    // shorten it.
    engine.runFrames(30);
    EXPECT_EQ(s->steps,
              (Lines{"begin", "after 1s", "next frame", "inner begin", "inner end", "after inner"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Timing, RoutinesStopOnRequestDeactivationAndDestruction) {
    struct Case {
        const char* name;
        std::function<void(Engine&, Stepper*)> stop;
    };
    const Case cases[] = {
        {"stopAllRoutines", [](Engine&, Stepper* s) { s->stopAllRoutines(); }},
        {"deactivation", [](Engine&, Stepper* s) { s->object().setActive(false); }},
        {"destruction", [](Engine& e, Stepper* s) { e.destroy(&s->object()); }},
    };
    for (const Case& c : cases) {
        Object* o = engine.createObject(c.name);
        auto* s = o->addComponent<Stepper>();
        std::vector<std::string>* steps = &s->steps;
        // Tells whether the object still exists. After destruction both s and steps point into
        // freed memory, so they are read only inside the check on this reference.
        const Ref<Object> alive(o);
        s->startRoutine(s->run());
        c.stop(engine, s);
        // Two seconds are more than the whole routine needs (1 s, one frame and 0.5 s), so one
        // that was still running would have added steps.
        engine.runFrames(120);
        if (alive) {
            EXPECT_EQ(steps->size(), 1u) << c.name;
            o->setActive(true);
            engine.runFrames(120);
            EXPECT_EQ(steps->size(), 1u) << c.name << ": a stopped routine stays stopped";
        }
        EXPECT_EQ(engine.routineCount(), 0u) << c.name;
    }
}

TEST_F(Timing, MessagesReachEveryComponentThatHasTheOperation) {
    Object* o = &w->object();
    // A second Watcher on the same object. Both write the object's name as prefix, so every
    // message delivered shows up as two equal lines.
    o->addComponent<Watcher>()->quietFrames = true;
    // Has no operations, so it must neither receive a message nor raise the returned count.
    struct Deaf : Component {};
    o->addComponent<Deaf>();
    takeJournal();
    EXPECT_EQ(engine.sendMessage(o, "Ping"), 2);
    EXPECT_EQ(takeJournal(), (Lines{"w:ping", "w:ping"}));
    EXPECT_EQ(engine.sendMessage(o, "PingWith", Value::of(4)), 2);
    EXPECT_EQ(engine.sendMessage(o, "Touch", Value::of(o)), 2);
    EXPECT_EQ(engine.sendMessage(o, "Scale", Value::of(2)), 2) << "an int converts to a float";
    EXPECT_EQ(takeJournal(), (Lines{"w:ping 4", "w:ping 4", "w:touch w", "w:touch w", "w:scale 2.000000",
                                    "w:scale 2.000000"}));
    EXPECT_EQ(engine.sendMessage(o, "Nobody"), 0);
    o->setActive(false);
    takeJournal();
    EXPECT_EQ(engine.sendMessage(o, "Ping"), 0) << "inactive objects receive nothing";
}

TEST_F(Timing, BroadcastReachesDescendants) {
    Object* child = engine.createObject("kid", &w->object());
    child->addComponent<Watcher>()->quietFrames = true;
    takeJournal();
    // The count includes the object the broadcast starts from, and the parent is reached before
    // its child.
    EXPECT_EQ(engine.broadcastMessage(&w->object(), "Flag", Value::of(true)), 2);
    EXPECT_EQ(takeJournal(), (Lines{"w:flag on", "kid:flag on"}));
}

namespace {
// Holds the frame up for a known while in its fixed step and in its drawing.
struct Busy : Subsystem {
    static void spin(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Spins instead of sleeping. The steady clock never goes back, so at least the given time
        // has passed on return, and the test may rely on lower bounds.
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    void fixedStep(float) override { spin(0.002); }
    void draw() override { spin(0.003); }
};
}  // namespace

TEST_F(Timing, FrameTimesSplitPhysicsAndDrawingFromTheRest) {
    engine.addSubsystem(std::make_unique<Busy>());
    // Three fixed steps of 0.02 s in a frame of 0.06 s.
    engine.frame(0.06);
    const FrameTimes first = engine.frameTimes();
    EXPECT_EQ(first.fixedSteps, 3);
    // Three steps of at least 0.002 s each. No upper bound is checked, since a loaded machine may
    // take longer.
    EXPECT_GE(first.physics, 0.006);
    EXPECT_GE(first.update, first.physics);
    EXPECT_GE(first.draw, 0.003);
    engine.time().timeScale = 0;
    engine.frame(0.06);
    EXPECT_EQ(engine.frameTimes().fixedSteps, 0) << "time stands still: no steps";
    EXPECT_EQ(engine.frameTimes().physics, 0);
}
