// The engine's per-frame dispatch, scheduled calls, messages and checked references, each beside plain
// C++ doing the same work in the same binary; and calls posted from another thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <random>
#include <thread>
#include <unordered_map>

#include "platform/engine/Engine.h"

using namespace cb;

namespace {

// Each benchmark builds its own Engine, has populate fill it with a random mix of three small
// components, and times only the loop over state. registerTypes comes first, so that the types and
// their "Hit" operation are known by name before a component is made or called. The plain variants
// use the same populate, so both sides work on components made the same way. Fixed seeds give a
// pair the same type mix, delays or visiting order, and a changed seed or count must be changed on
// both sides.
struct Work : Component {
    float value = 0;
    int hits = 0;
    void Hit() { ++hits; }
};
// The three types differ in their onFrame arithmetic, which gives a virtual call over a mixed list
// three possible targets. The name given to t.op is the string that invoke, sendMessage and
// broadcastMessage are called with.
struct A : Work {
    void onFrame() override { value += 1.0f; }
    static void describe(Type<A>& t) { t.op("Hit", &A::Hit); }
};
// value starts at 0 and is only halved here, so it stays 0 however many frames run.
struct B : Work {
    void onFrame() override { value *= 0.5f; }
    static void describe(Type<B>& t) { t.op("Hit", &B::Hit); }
};
struct C : Work {
    void onFrame() override { value -= 2.0f; }
    static void describe(Type<C>& t) { t.op("Hit", &C::Hit); }
};

// The library may call a benchmark function several times while it settles the iteration count,
// and every benchmark calls this. The flag keeps each type to one registration per process.
void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::setEcho(false);
    registry().add<A>("BenchA");
    registry().add<B>("BenchB");
    registry().add<C>("BenchC");
}

// 10,000 components of three types, created in shuffled order so they are spread through memory.
std::vector<Work*> populate(Engine& engine, int n) {
    // The generator is local with a fixed seed, so two calls with the same n produce the same
    // sequence of types.
    std::mt19937 rng(7);
    std::vector<Work*> all;
    for (int i = 0; i < n; ++i) {
        Object* o = engine.createObject("o");
        // Remainder 0 gives A, 1 gives B and 2 gives C, in nearly equal shares. The returned list
        // keeps creation order, one component per object.
        switch (rng() % 3) {
            case 0:
                all.push_back(o->addComponent<A>());
                break;
            case 1:
                all.push_back(o->addComponent<B>());
                break;
            default:
                all.push_back(o->addComponent<C>());
                break;
        }
    }
    engine.frame(1.0 / 60);  // start calls
    return all;
}

void BM_FrameDispatch_Engine(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 10000);
    for (auto _ : state) engine.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
    // A rate divides the count by the elapsed time and the invert flag turns that over, leaving
    // seconds per component. For example, 10,000 components in 20 microseconds give 2e-9, or 2 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch_Engine)->Unit(benchmark::kMicrosecond);

void BM_FrameDispatch_PlainVirtualLoop(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 10000);
    for (auto _ : state) {
        for (Work* w : all) w->onFrame();
        // Makes the compiler treat the components' memory as observed, so the writes made by
        // onFrame have to be carried out in each pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// 10,000 calls scheduled by name over 1 to 2 seconds, then frames run until every one has fired.
void BM_ScheduledCalls_Engine(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 1000);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> delay(1.0f, 2.0f);
    for (auto _ : state) {
        // With 1,000 components, call i goes to component i % 1000, so each receives ten calls a
        // pass. Scheduling is timed along with the frames, while the item count covers the calls
        // alone.
        for (int i = 0; i < 10000; ++i)
            all[static_cast<std::size_t>(i) % all.size()]->invoke("Hit", delay(rng));
        while (engine.pendingInvokes() > 0) engine.frame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScheduledCalls_Engine)->Unit(benchmark::kMillisecond);

void BM_ScheduledCalls_PlainPriorityQueue(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 1000);
    struct Call {
        double due;
        std::uint64_t seq;
        Work* target;
        void (Work::*fn)();
        // With std::greater this puts the earliest call on top. Equal due times fall back to seq:
        // of two calls due at 1.5 with seq 4 and 7, number 4 leaves first, in the order they were
        // pushed.
        bool operator>(const Call& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> delay(1.0f, 2.0f);
    // The clock and the sequence number run on across passes. That works because each due time is
    // now plus a delay, so every pass still waits 1 to 2 seconds of simulated time.
    double now = 0;
    std::uint64_t seq = 0;
    for (auto _ : state) {
        std::priority_queue<Call, std::vector<Call>, std::greater<Call>> q;
        for (int i = 0; i < 10000; ++i) {
            q.push({now + delay(rng), ++seq, all[static_cast<std::size_t>(i) % all.size()], &Work::Hit});
        }
        while (!q.empty()) {
            // Time advances before the due check, so a call fires in the first frame at or after
            // its due time. Starting from 0, one due at 1.005 waits for frame 61, at about 1.017.
            now += 1.0 / 60;
            // The same per-frame work the engine does for these components, so only the calls differ.
            for (Work* w : all) w->onFrame();
            while (!q.empty() && q.top().due <= now) {
                // Copied because top returns a reference to an element that pop removes.
                Call c = q.top();
                q.pop();
                (c.target->*c.fn)();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScheduledCalls_PlainPriorityQueue)->Unit(benchmark::kMillisecond);

// A frame with 10,000 calls pending, none due, against a frame with none pending.
void BM_FrameWithPendingCalls(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 100);
    const int pending = static_cast<int>(state.range(0));
    // A delay of 1e6 seconds is about 60 million frames at this step, so the queue stays full
    // while the loop runs. With an argument of 0 nothing is scheduled, which gives the baseline.
    for (int i = 0; i < pending; ++i) all[static_cast<std::size_t>(i) % all.size()]->invoke("Hit", 1e6f);
    for (auto _ : state) engine.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithPendingCalls)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A message by name to 1,000 receivers.
void BM_Message_Engine(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, static_cast<int>(state.range(0)));
    std::vector<Object*> targets;
    // Messages are addressed to objects, so these are gathered before timing starts.
    for (Work* w : all) targets.push_back(&w->object());
    for (auto _ : state) {
        for (Object* o : targets) benchmark::DoNotOptimize(engine.sendMessage(o, "Hit"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Message_Engine)->Arg(1000)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same 1,000 receivers as children of one object, reached by one broadcast by name.
void BM_Message_EngineBroadcast(benchmark::State& state) {
    registerTypes();
    Engine engine;
    Object* root = engine.createObject("root");
    auto all = populate(engine, 1000);
    // Reparenting happens before the timed loop. root carries no Work of its own, so the receivers
    // are its 1,000 children.
    for (Work* w : all) w->object().setParent(root, false);
    for (auto _ : state) benchmark::DoNotOptimize(engine.broadcastMessage(root, "Hit"));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Message_EngineBroadcast)->Unit(benchmark::kMicrosecond);

void BM_Message_PlainHashMapAndFunction(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, static_cast<int>(state.range(0)));
    // Each receiver keeps its operations in a hash map by name, as a scripted object would.
    std::vector<std::unordered_map<std::string, std::function<void()>>> tables(all.size());
    // Each class binds its own handler, as each of our types has its own operation table.
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The cast to the concrete type gives each branch its own lambda type, so the
        // std::function calls below have three different targets. Capturing w in a single lambda
        // would leave just one.
        Work* w = all[i];
        if (auto* a = dynamic_cast<A*>(w))
            tables[i]["Hit"] = [a] { a->Hit(); };
        else if (auto* b = dynamic_cast<B*>(w))
            tables[i]["Hit"] = [b] { b->Hit(); };
        else if (auto* c = dynamic_cast<C*>(w))
            tables[i]["Hit"] = [c] { c->Hit(); };
        // Never called here; it makes each table hold two names, so the lookup has to pick between
        // them.
        tables[i]["Other"] = [w] { w->value = 0; };
    }
    // Built once outside the loop, so the timing covers hashing and lookup but not making the
    // string.
    const std::string name = "Hit";
    for (auto _ : state) {
        for (auto& table : tables) {
            auto it = table.find(name);
            if (it != table.end()) it->second();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Message_PlainHashMapAndFunction)->Arg(1000)->Arg(100)->Unit(benchmark::kMicrosecond);

// The kindest baseline: one handler type for every receiver, so its indirect call always predicts.
void BM_Message_PlainOneHandlerType(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 1000);
    std::vector<std::unordered_map<std::string, std::function<void()>>> tables(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        Work* w = all[i];
        // Hit is not virtual, so the one lambda serves A, B and C without a further dispatch on
        // the component's type.
        tables[i]["Hit"] = [w] { w->Hit(); };
        tables[i]["Other"] = [w] { w->value = 0; };
    }
    const std::string name = "Hit";
    for (auto _ : state) {
        for (auto& table : tables) {
            auto it = table.find(name);
            if (it != table.end()) it->second();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Message_PlainOneHandlerType)->Unit(benchmark::kMicrosecond);

// Reading 10,000 checked references (the engine's handle table) against the raw pointers they hold.
void BM_RefRead_Engine(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 10000);
    std::vector<Ref<Work>> refs(all.begin(), all.end());
    std::mt19937 rng(5);
    // Shuffled so that the reads do not follow creation order.
    std::shuffle(refs.begin(), refs.end(), rng);
    for (auto _ : state) {
        float sum = 0;
        for (const Ref<Work>& r : refs) sum += r->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RefRead_Engine)->Unit(benchmark::kMicrosecond);

void BM_RefRead_PlainPointer(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 10000);
    // Same seed and element count as the checked-reference benchmark, so the shuffle gives the
    // same order and both loops visit the components alike.
    std::mt19937 rng(5);
    std::shuffle(all.begin(), all.end(), rng);
    for (auto _ : state) {
        float sum = 0;
        for (const Work* w : all) sum += w->value;
        // Uses the sum, without which the compiler could drop the reads as having no effect.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RefRead_PlainPointer)->Unit(benchmark::kMicrosecond);

// 1,000 calls posted from another thread, then the frame that runs them.
void BM_PostFromAThread(benchmark::State& state) {
    registerTypes();
    Engine engine;
    auto all = populate(engine, 100);
    const Ref<Work> target(all.front());
    for (auto _ : state) {
        // Starting and joining the thread falls inside the timed region, so its cost is spread
        // over the 1,000 calls. Capturing by reference is sound because the thread is joined
        // before the pass ends.
        std::thread poster([&] {
            for (int i = 0; i < 1000; ++i) engine.post(target, [](Work& w) { ++w.hits; });
        });
        // Joining first means all 1,000 calls are posted before the frame begins, so posting and
        // running never overlap.
        poster.join();
        engine.frame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostFromAThread)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which reads the library's command-line flags and runs the benchmarks registered
// above.
BENCHMARK_MAIN();
