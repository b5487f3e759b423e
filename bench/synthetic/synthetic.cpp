// cellblock-bench-synthetic: four workloads defined closely enough that another engine can run the
// very same work (docs/synthetic-workloads.md): per-frame calls, one-shot scheduled calls, trigger
// volumes and messages by name. Every counter is counted by the components doing the work, so equal
// counters on both sides prove the work was the same. One line per workload, then the peak memory.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace cb;

namespace {

// Runs up to four workloads one after another and prints a result line for each. A workload builds
// its own Engine and fills it with objects before the clock starts, then drives it with
// engine.frame at this fixed step, so simulated time does not depend on the machine's speed. The
// components count their own work, in a field or in a global zeroed just before timing, and the
// totals are printed beside the times. The main function parses the settings and registers the
// component types before the first workload runs.
constexpr double kFrameTime = 1.0 / 60.0;
using WallClock = std::chrono::steady_clock;

// The command line options write straight into these fields, so the values here are what a run
// without options uses. An empty list of names selects all the workloads.
struct Settings {
    int n = 10000, m = 500, frames = 600, steps = 600;
    unsigned seed = 12345;
    std::vector<std::string> only;
};

// The shared random numbers: a fresh generator per workload, u in [0, 1) in double.
class Draw {
  public:
    // The standard generator replaces a seed of 0 with 1, so those two seeds give the same
    // sequence.
    explicit Draw(unsigned seed) : gen_(seed) {}
    double operator()(double lo, double hi) {
        // The generator returns 1 to 2147483646. Taking off 1 before dividing lets u reach 0 but
        // never 1. With u at 0.5, a draw from 0.05 to 9.5 gives 4.775.
        const double u = static_cast<double>(gen_() - 1) / 2147483646.0;
        return lo + (hi - lo) * u;
    }

  private:
    std::minstd_rand gen_;
};

double secondsSince(WallClock::time_point t0) {
    return std::chrono::duration<double>(WallClock::now() - t0).count();
}

// The item count is a double because callers pass products such as components times frames, which
// can outgrow an int. At 1.2 seconds for 6,000,000 items the line shows 2.0000e-07 per item.
void printResult(const char* name, const char* sizeName, long long size, double seconds, double items,
                 const std::string& counters) {
    std::printf("%-8s %s=%lld total_s=%.9f per_item_s=%.4e %s\n", name, sizeName, size, seconds,
                seconds / items, counters.c_str());
    // Flushed so that a finished workload's line is out even if a later one stops the program.
    std::fflush(stdout);
}

// ---- frame: N per-frame calls -------------------------------------------------------------------

struct Ticker : Component {
    float t = 0;
    long long crossings = 0;
    void onFrame() override {
        t += clock().deltaTime();
        // The limit lies halfway between 59 and 60 frames of 1/60 s, so rounding in the float sum
        // cannot move the crossing to a neighbouring frame. After 59 frames t is about 0.983,
        // after 60 about 1.0, so 600 such frames give 10 crossings per component.
        if (t > 119.0f / 120.0f) {
            t = 0;
            ++crossings;
        }
    }
};

void frameWorkload(const Settings& s) {
    Engine engine;
    std::vector<Ticker*> tickers;
    tickers.reserve(static_cast<std::size_t>(s.n));
    for (int i = 0; i < s.n; ++i) tickers.push_back(engine.createObject("Ticker")->addComponent<Ticker>());
    // The first frame holds the components' start calls, as every first frame does.
    const auto t0 = WallClock::now();
    for (int f = 0; f < s.frames; ++f) engine.frame(kFrameTime);
    const double seconds = secondsSince(t0);
    long long crossings = 0;
    // Summed after the clock has been read, so adding up is not part of the figure.
    for (const Ticker* t : tickers) crossings += t->crossings;
    printResult("frame", "n", s.n, seconds, static_cast<double>(s.n) * s.frames,
                "crossings=" + std::to_string(crossings));
}

// ---- timer: N one-shot calls scheduled by name ---------------------------------------------------

long long gFired = 0;

// The string given to op is the name that invoke is called with, so the two must stay the same.
struct Alarm : Component {
    void Fire() { ++gFired; }
    static void describe(Type<Alarm>& t) { t.op("Fire", &Alarm::Fire); }
};

void timerWorkload(const Settings& s) {
    Engine engine;
    std::vector<Alarm*> alarms;
    alarms.reserve(static_cast<std::size_t>(s.n));
    for (int i = 0; i < s.n; ++i) alarms.push_back(engine.createObject("Alarm")->addComponent<Alarm>());
    Draw draw(s.seed);
    std::vector<double> lengths;
    lengths.reserve(alarms.size());
    double sum = 0;
    // Lengths are drawn before the clock starts, which keeps the generator out of the figure.
    // Their sum is printed so that two runs can be seen to have used the same delays.
    for (int i = 0; i < s.n; ++i) {
        lengths.push_back(draw(0.05, 9.5));
        sum += lengths.back();
    }
    gFired = 0;
    long long scheduled = 0, frames = 0;
    // The clock covers the scheduling calls as well as the frames that follow.
    const auto t0 = WallClock::now();
    for (std::size_t i = 0; i < alarms.size(); ++i)
        scheduled += engine.invoke(alarms[i], "Fire", static_cast<float>(lengths[i])) ? 1 : 0;
    // Until the last call has fired, or as long as the longest could take if some never did.
    const long long limit = static_cast<long long>(9.5 / kFrameTime) + 2;
    // Delays stay within 9.5 s, about 570 frames of 1/60 s, and the limit adds 2 for rounding.
    // Only calls that invoke accepted are waited for, so a refused one does not hold the loop
    // until the limit.
    while (gFired < scheduled && frames < limit) {
        engine.frame(kFrameTime);
        ++frames;
    }
    const double seconds = secondsSince(t0);
    char sumText[32];
    std::snprintf(sumText, sizeof sumText, "%.3f", sum);
    // The divisor is the number of alarms, not alarms times frames, so the per-item time is the
    // whole cost of one scheduled call.
    printResult("timer", "n", s.n, seconds, s.n,
                "scheduled=" + std::to_string(scheduled) + " fired=" + std::to_string(gFired) +
                    " frames=" + std::to_string(frames) + " sum_lengths=" + sumText);
}

// ---- trigger: M box volumes, M spheres falling through them ----------------------------------------

long long gEnters = 0, gExits = 0;

// Counts for all volumes go into the two globals, whichever volume or sphere was involved.
struct VolumeCounter : Component {
    void OnTriggerEnter(Collider*) { ++gEnters; }
    void OnTriggerExit(Collider*) { ++gExits; }
    static void describe(Type<VolumeCounter>& t) {
        t.op("OnTriggerEnter", &VolumeCounter::OnTriggerEnter)
            .op("OnTriggerExit", &VolumeCounter::OnTriggerExit);
    }
};

void triggerWorkload(const Settings& s) {
    Engine engine;
    engine.time().fixedDeltaTime = static_cast<float>(kFrameTime);  // one fixed step per frame
    PhysicsWorld& world = installPhysics(engine);
    world.setGravity({0, -9.81f, 0});
    Draw draw(s.seed);
    // Five spheres share a column, rounded up: 500 spheres need 100 columns and 501 need 101.
    const int columns = (s.m + 4) / 5;
    std::vector<float> height;
    for (int c = 0; c < columns; ++c) height.push_back(static_cast<float>(draw(0, 10)));
    // Columns stand on a grid ten wide, 3 units apart. Column 37 is at x 21 and z 9, and spheres
    // of radius 0.5 in neighbouring columns stay clear of each other.
    auto columnX = [](int c) { return 3.0f * static_cast<float>(c % 10); };
    auto columnZ = [](int c) { return 3.0f * static_cast<float>(c / 10); };
    for (int i = 0; i < s.m; ++i) {
        const int c = i / 5;
        Object* o = engine.createObject("Sphere");
        // Sphere 7 is the third in column 1, 8 units above that column's drawn height.
        o->setPosition(
            {columnX(c), height[static_cast<std::size_t>(c)] + 4.0f * static_cast<float>(i % 5), columnZ(c)});
        o->addComponent<SphereCollider>()->radius = 0.5f;
        auto* body = o->addComponent<Rigidbody>();
        // Without drag the spheres of a column fall alike and keep their 4 unit spacing.
        body->drag = 0;
        body->angularDrag = 0;
    }
    for (int j = 0; j < s.m; ++j) {
        const int c = j / 5;
        Object* o = engine.createObject("Volume");
        // Volume centres lie at -20, -60, -100, -140 and -180. Free fall covers about 490 units in
        // the default 600 steps, enough to pass them all, while a much smaller step count ends the
        // run before the lower volumes are reached.
        o->setPosition({columnX(c), -20.0f - 40.0f * static_cast<float>(j % 5), columnZ(c)});
        auto* box = o->addComponent<BoxCollider>();
        box->size = {2, 4, 2};
        box->isTrigger = true;
        o->addComponent<VolumeCounter>();
    }
    world.syncTransforms();  // builds the world's objects outside the timed steps
    // Zeroed after the sync, so the counts belong to the timed steps alone.
    gEnters = gExits = 0;
    const auto t0 = WallClock::now();
    for (int step = 0; step < s.steps; ++step) engine.frame(kFrameTime);
    const double seconds = secondsSince(t0);
    printResult("trigger", "m", s.m, seconds, static_cast<double>(s.m) * s.steps,
                "enters=" + std::to_string(gEnters) + " exits=" + std::to_string(gExits));
}

// ---- message: one message by name to N children every frame ---------------------------------------

long long gReceived = 0;

struct Receiver : Component {
    void Ping() { ++gReceived; }
    static void describe(Type<Receiver>& t) { t.op("Ping", &Receiver::Ping); }
};

// On an object of its own: the message reaches the parent and its children, and only they.
struct Sender : Component {
    Object* to = nullptr;
    void onFrame() override { engine().broadcastMessage(to, "Ping"); }
};

void messageWorkload(const Settings& s) {
    Engine engine;
    Object* parent = engine.createObject("Receivers");
    for (int i = 0; i < s.n; ++i) engine.createObject("Receiver", parent)->addComponent<Receiver>();
    // The sender is not a child of the receivers' parent, and its target is set before the first
    // frame calls onFrame.
    engine.createObject("Sender")->addComponent<Sender>()->to = parent;
    gReceived = 0;
    const auto t0 = WallClock::now();
    for (int f = 0; f < s.frames; ++f) engine.frame(kFrameTime);
    const double seconds = secondsSince(t0);
    // One broadcast a frame reaches n receivers, so the defaults should give 10000 times 600, or
    // 6,000,000 received.
    printResult("message", "n", s.n, seconds, static_cast<double>(s.n) * s.frames,
                "received=" + std::to_string(gReceived));
}

bool wanted(const Settings& s, const std::string& name) {
    if (s.only.empty()) return true;
    for (const std::string& w : s.only) {
        if (w == name) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    // Starting the range at 1 keeps zero out of the divisors behind the per-item times.
    const CLI::Range kPositive(1, std::numeric_limits<int>::max());
    CLI::App cli("The four synthetic workloads shared with a peer engine (docs/synthetic-workloads.md).",
                 "cellblock-bench-synthetic");
    cli.add_option("--n", s.n, "Components of the frame, timer and message workloads")->check(kPositive);
    cli.add_option("--m", s.m, "Trigger volumes and spheres of the trigger workload")->check(kPositive);
    cli.add_option("--frames", s.frames, "Frames of the frame and message workloads")->check(kPositive);
    cli.add_option("--steps", s.steps, "Fixed steps of the trigger workload")->check(kPositive);
    cli.add_option("--seed", s.seed, "Seed of the random numbers");
    cli.add_option("--only", s.only, "Run only these workloads")
        ->check(CLI::IsMember({"frame", "timer", "trigger", "message"}));
    // On a bad option or a help request this macro returns from main, so nothing below it runs.
    CLI11_PARSE(cli, argc, argv);

    Log::setEcho(false);
    registerEngineTypes();
    registerPhysicsTypes();
    registry().add<Ticker>("Ticker");
    registry().add<Alarm>("Alarm");
    registry().add<VolumeCounter>("VolumeCounter");
    registry().add<Receiver>("Receiver");
    registry().add<Sender>("Sender");

    std::printf("cellblock-bench-synthetic cores=%u n=%d m=%d frames=%d steps=%d seed=%u\n",
                std::thread::hardware_concurrency(), s.n, s.m, s.frames, s.steps, s.seed);
    // The order is fixed here, whatever order the names were given in.
    if (wanted(s, "frame")) frameWorkload(s);
    if (wanted(s, "timer")) timerWorkload(s);
    if (wanted(s, "trigger")) triggerWorkload(s);
    if (wanted(s, "message")) messageWorkload(s);
    // The peak covers the whole process and never goes down between workloads. To get the figure
    // for one workload, run it alone with --only.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kib=%ld\n", usage.ru_maxrss);
    return 0;
}
