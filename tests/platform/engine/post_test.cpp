#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Watcher.h"

using namespace cb;
using cbtest::takeJournal;
using cbtest::Watcher;
using Lines = std::vector<std::string>;

namespace {

// Counts what reaches it; each thread's numbers must arrive in the order they were posted.
struct Inbox : Component {
    std::vector<std::vector<int>> byThread;
    int received = 0;
    void take(int thread, int n) {
        if (byThread.size() <= static_cast<std::size_t>(thread)) byThread.resize(thread + 1);
        byThread[static_cast<std::size_t>(thread)].push_back(n);
        ++received;
        if (n % 1000 == 0) Log::info("inbox got " + std::to_string(n));
    }
};

class Post : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        cbtest::registerWatcher();
        takeJournal();
    }
    Engine engine;
};

TEST_F(Post, PostedCallsRunRightAfterInputBeforeTheFramesOtherCalls) {
    Object* o = engine.createObject("w");
    Ref<Watcher> w = o->addComponent<Watcher>();
    EXPECT_EQ(takeJournal(), (Lines{"w:create", "w:enable"}));
    engine.post(w, [](Watcher& me) { me.note("posted"); });
    engine.post(w, [](Watcher& me) { me.note("posted again"); });
    EXPECT_EQ(engine.pendingPosts(), 2u);
    EXPECT_TRUE(takeJournal().empty()) << "never at once, only in a frame";
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(),
              (Lines{"w:posted", "w:posted again", "w:start", "w:physics", "w:frame", "w:late"}));

    // Frozen time holds scheduled calls, not posted ones; one posted from a posted call waits a frame.
    engine.clock().setTimeScale(0);
    w->quietFrames = true;
    engine.post(w, [this, w](Watcher& me) {
        me.note("outer");
        engine.post(w, [](Watcher& inner) { inner.note("inner"); });
    });
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"w:outer"}));
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"w:inner"}));
    EXPECT_EQ(engine.pendingPosts(), 0u);
}

TEST_F(Post, CallsToAComponentThatIsGoneAreDropped) {
    Object* o = engine.createObject("w");
    Ref<Watcher> gone = o->addComponent<Watcher>();
    Object* keep = engine.createObject("keep");
    Ref<Watcher> kept = keep->addComponent<Watcher>();
    kept->quietFrames = true;
    engine.frame(0.02);
    takeJournal();

    engine.post(gone, [](Watcher& me) { me.note("too late"); });
    engine.post(kept, [](Watcher& me) { me.note("still here"); });
    engine.destroyImmediate(o);
    Ref<Watcher> never;  // an empty reference is a target that is gone from the start
    engine.post(never, [](Watcher& me) { me.note("nobody"); });
    takeJournal();
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"keep:still here"}));

    // Destroyed at the end of the coming frame: a call posted before runs first, one posted after not.
    engine.post(kept, [](Watcher& me) { me.note("before the destroy"); });
    engine.destroy(keep);
    engine.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"keep:before the destroy", "keep:disable", "keep:destroy"}));
    engine.post(kept, [](Watcher& me) { me.note("after"); });
    engine.frame(0.02);
    EXPECT_TRUE(takeJournal().empty());
}

// Threads post while the main thread runs frames; under the thread sanitizer this is the race test.
TEST_F(Post, ThreadsPostWhileFramesRun) {
    const std::size_t mark = Log::written();
    Object* o = engine.createObject("inbox");
    Ref<Inbox> inbox = o->addComponent<Inbox>();
    Object* doomed = engine.createObject("doomed");
    Ref<Inbox> shortLived = doomed->addComponent<Inbox>();
    constexpr int kThreads = 4, kEach = 5000;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < kEach; ++n) {
                engine.post(inbox, [t, n](Inbox& me) { me.take(t, n); });
                if (n % 4 == 0) engine.post(shortLived, [t, n](Inbox& me) { me.take(t, n); });
                if (n % 64 == 0) std::this_thread::yield();
                if (n % 500 == 0) Log::info("posted " + std::to_string(n));  // the log is one for all threads
            }
            finished.fetch_add(1);
        });
    }
    // Frames run while the threads post; partway through, one target goes and its calls must drop.
    while (finished.load() < kThreads) {
        engine.frame(1.0 / 60);
        if (shortLived && inbox->received >= kThreads * kEach / 4) engine.destroyImmediate(doomed);
    }
    for (auto& th : threads) th.join();
    if (shortLived) engine.destroyImmediate(doomed);
    while (engine.pendingPosts() > 0) engine.frame(1.0 / 60);

    EXPECT_FALSE(shortLived);
    ASSERT_TRUE(inbox);
    EXPECT_EQ(inbox->received, kThreads * kEach);
    ASSERT_EQ(inbox->byThread.size(), static_cast<std::size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t) {
        const auto& got = inbox->byThread[static_cast<std::size_t>(t)];
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kEach)) << "thread " << t;
        for (int n = 0; n < kEach; ++n) ASSERT_EQ(got[static_cast<std::size_t>(n)], n) << "thread " << t;
    }
    int posted = 0, got = 0;
    for (const LogLine& l : Log::since(mark)) {
        posted += l.text.starts_with("posted ");
        got += l.text.starts_with("inbox got ");
    }
    EXPECT_EQ(posted, kThreads * kEach / 500);
    EXPECT_GE(got, kThreads * kEach / 1000);
}

}  // namespace
