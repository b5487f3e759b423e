#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

using namespace cb;

namespace {
// Records every call it gets, with its object's name, into one shared journal.
std::vector<std::string> journal;

struct Watcher : Component {
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onPhysicsStep() override { note("physics"); }
    void onFrame() override { note("frame"); }
    void onLateFrame() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
    void PingWith(int v) { note("ping " + std::to_string(v)); }
    void note(const std::string& what) { journal.push_back(object().name() + ":" + what); }
    static void describe(Type<Watcher>& t) { t.op("Ping", &Watcher::Ping).op("PingWith", &Watcher::PingWith); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        Log::setEcho(false);
        registry().add<Watcher>("Watcher");
    }
    std::vector<std::string> take() {
        auto out = journal;
        journal.clear();
        return out;
    }
    Engine engine;
};
}  // namespace

TEST_F(Lifecycle, CallsComeInTheDocumentedOrder) {
    Object* a = engine.createObject("a");
    a->addComponent<Watcher>();
    EXPECT_EQ(take(), (std::vector<std::string>{"a:create", "a:enable"}));
    engine.frame(0.02);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:physics", "a:frame", "a:late"}));
    a->setActive(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:disable"}));
    engine.frame(0.02);
    EXPECT_TRUE(take().empty());
    a->setActive(true);
    engine.frame(0.02);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:enable", "a:physics", "a:frame", "a:late"}));
    Ref<Object> ref(a);
    engine.destroy(a);
    EXPECT_TRUE(ref);
    engine.frame(0.02);
    EXPECT_FALSE(ref);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:physics", "a:frame", "a:late", "a:disable", "a:destroy"}));
}

TEST_F(Lifecycle, ScheduledCallsRunOnALaterFrameByName) {
    Object* a = engine.createObject("a");
    auto* w = a->addComponent<Watcher>();
    take();
    w->invoke("Ping", 0);
    w->invoke("PingWith", 0.05f, Value::of(7));
    engine.frame(1.0 / 60);
    auto got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a:ping"), 1);
    engine.runFrames(3);
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a:ping 7"), 1);
}
