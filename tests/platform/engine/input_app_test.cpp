/*
 * Feeds device events into Input by hand and checks what a frame's queries answer, then covers
 * opening web addresses, the quit request, log marks and application events sent through a running
 * engine. Key, pointer and application events wait until beginFrame takes them in; the Input tests
 * call it themselves, while the last test leaves that to engine.frame. Log, the launcher and the
 * opener are static state shared by the whole process, so tests that replace the launcher, the
 * opener or the log capacity set them again at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"

using namespace cb;

TEST(Input, KeysAreDownHeldAndUpPerFrame) {
    Input in;
    in.keyEvent(Key::Space, true);
    in.beginFrame();
    EXPECT_TRUE(in.down(Key::Space));
    EXPECT_TRUE(in.held(Key::Space));
    // No event arrived since the last beginFrame, so the down edge is gone while the held state
    // carries over.
    in.beginFrame();
    EXPECT_FALSE(in.down(Key::Space));
    EXPECT_TRUE(in.held(Key::Space));
    in.keyEvent(Key::Space, false);
    in.beginFrame();
    EXPECT_TRUE(in.up(Key::Space));
    EXPECT_FALSE(in.held(Key::Space));
    // A press is down for one whole frame and up on the next.
    in.press(Key::Mouse0);
    // press needs no matching release event: this beginFrame reports down and the following one
    // reports up.
    in.beginFrame();
    EXPECT_TRUE(in.down(Key::Mouse0));
    in.beginFrame();
    EXPECT_TRUE(in.up(Key::Mouse0));
    // The number is pinned because parseKey also accepts bare codes such as "300", so enum values
    // are part of what a key text can mean.
    EXPECT_EQ(static_cast<int>(Key::Mouse0), 323);
}

TEST(Input, PointerTouchesAndAxes) {
    Input in;
    in.pointerMoved(10, 20);
    in.setTouches({Touch{1, 5, 6, Touch::Phase::Began}});
    in.keyEvent(Key::D, true);
    in.beginFrame();
    EXPECT_EQ(in.pointerX(), 10);
    EXPECT_EQ(in.pointerY(), 20);
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);
    // A set axis can be read without another beginFrame. Key D gives 1 and the stick -0.5, so the
    // larger magnitude, 1, is the answer.
    in.setAxis("Horizontal", -0.5f);
    EXPECT_EQ(in.axis("Horizontal"), 1.0f) << "the stronger of keys and stick wins";
    // With D released the keys give nothing, and the stick value set earlier is still there after
    // beginFrame: -0.5.
    in.keyEvent(Key::D, false);
    in.beginFrame();
    EXPECT_EQ(in.axis("Horizontal"), -0.5f);
}

TEST(Input, PointerMovementAndTheWheelCountForTheirFrameOnly) {
    Input in;
    // Movements within one frame add up: 30 + 10 = 40 across and -4 + 2 = -2 down.
    in.pointerDelta(30, -4);
    in.pointerDelta(10, 2);
    in.scrolled(1);
    in.beginFrame();
    EXPECT_EQ(in.pointerDeltaX(), 40);
    EXPECT_EQ(in.pointerDeltaY(), -2);
    EXPECT_EQ(in.scrollDelta(), 1);
    // The 40 pixels summed above read as 40 / 10 = 4 on this axis, while the wheel step is passed
    // on unscaled.
    EXPECT_FLOAT_EQ(in.deviceAxis("Mouse X"), 4) << "tenths of a pixel";
    EXPECT_FLOAT_EQ(in.deviceAxis("Mouse ScrollWheel"), 1);
    // A frame without new movement must read zero; sums that lingered would keep turning a view
    // after the pointer stopped.
    in.beginFrame();
    EXPECT_EQ(in.pointerDeltaX(), 0);
    EXPECT_EQ(in.deviceAxis("Mouse X"), 0);
    EXPECT_EQ(in.scrollDelta(), 0);
    // A device's own axis is what it set; keys only feed the derived one.
    in.keyEvent(Key::D, true);
    in.beginFrame();
    EXPECT_EQ(in.deviceAxis("Horizontal"), 0);
    EXPECT_EQ(in.axis("Horizontal"), 1);
    // Setting the axis directly replaces the value derived from pointer movement, again without
    // waiting for beginFrame.
    in.setAxis("Mouse X", 0.5f);
    EXPECT_EQ(in.deviceAxis("Mouse X"), 0.5f) << "a device that sets it wins";
}

// Each text is parsed, checked against its code, turned into a name and parsed again. Names,
// single characters and plain numbers are all accepted.
TEST(Input, KeyNamesRoundTrip) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"Escape", 27}, {"Space", 32},   {"A", 97},    {"a", 97},        {"Alpha1", 49},
        {"1", 49},      {"Mouse0", 323}, {"F12", 293}, {"UpArrow", 273}, {"JoystickButton3", 333},
        {"300", 300}};
    for (const Case& c : cases) {
        Key k{};
        ASSERT_TRUE(parseKey(c.text, &k)) << c.text;
        EXPECT_EQ(static_cast<int>(k), c.code) << c.text;
        Key back{};
        // The keys are compared, not the texts, because several spellings share one key: "Alpha1"
        // and "1" both give 49, "A" and "a" both give 97.
        ASSERT_TRUE(parseKey(keyName(k), &back));
        EXPECT_EQ(back, k);
    }
    Key k{};
    // Unknown names, function keys out of range and empty text must be reported by the return
    // value, since the caller's key alone could not show it.
    EXPECT_FALSE(parseKey("Banana", &k));
    EXPECT_FALSE(parseKey("F99", &k));
    EXPECT_FALSE(parseKey("", &k));
}

TEST(Application, OpensOnlyWebAddressesWithAnArgumentVector) {
    Log::setEcho(false);
    std::vector<std::vector<std::string>> started;
    // Stands in for starting a program: it records the argument vector and reports success. It
    // refers to the local list, so it must not stay installed once this test has ended.
    Application::setLauncher([&](const std::vector<std::string>& argv, std::string*) {
        started.push_back(argv);
        return true;
    });
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/;$(reboot)", true},  // one argument, no shell
        {"--help", false},
        {"", false},
        {"https://example.org/\nx", false},
        // Characters that turn the direction of text make one address read as another.
        {"https://example.org/\u202Egpj.exe", false},
        {"https://\u202Aexample.org", false},
        {"https://example.org/\u2066x\u2069", false},
        {"https://example.org/\u200Fx", false},
        {"https://example.org/\u061Cx", false},
        {"https://example.org/caf\u00e9/\u4e2d", true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a refused address can be shown to have started nothing, which
        // the return value alone would not prove.
        started.clear();
        EXPECT_EQ(Application::openUrl(c.url), c.ok) << c.url;
        if (c.ok) {
            ASSERT_EQ(started.size(), 1u);
            // The address must arrive unchanged as one argument after the opener's name. That is
            // why the case with "$(reboot)" may pass: no shell splits or expands it.
            EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(started.empty()) << c.url;
        }
    }
    // The refusal shows the address with such characters spelled out.
    const auto mark = Log::written();
    Application::openUrl("https://example.org/\u202Egpj.exe");
    ASSERT_EQ(Log::since(mark).size(), 1u);
    // U+202E is the three UTF-8 bytes E2 80 AE. Each is written as a backslash, an x and two hex
    // digits, so the log line itself cannot change text direction.
    EXPECT_EQ(Log::since(mark)[0].text,
              "refused to open address: https://example.org/\\xE2\\x80\\xAEgpj.exe");
    Application::resetLauncher();
}

TEST(Application, MissingOpenerIsReportedNotFatal) {
    Log::setEcho(false);
    // Uses the ordinary launcher with a program name that cannot be found, so the failure path
    // runs without opening anything.
    Application::setOpener("cellblock-no-such-opener");
    const auto mark = Log::written();
    EXPECT_FALSE(Application::openUrl("https://example.org"));
    const auto lines = Log::since(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "cannot open https://example.org: no cellblock-no-such-opener on this system");
    // The opener outlives this test; the address table above expects "xdg-open" as the first
    // argument.
    Application::setOpener("xdg-open");
}

TEST(Application, QuitAsksTheEngineToStop) {
    Engine engine;
    EXPECT_FALSE(engine.quitRequested());
    // quit leaves a request on the engine it is given and returns; stopping is up to whoever reads
    // quitRequested.
    Application::quit(engine);
    EXPECT_TRUE(engine.quitRequested());
}

TEST(Log, MarksSurviveTrimming) {
    Log::setEcho(false);
    Log::setCapacity(10);
    // The mark has to be a running count rather than a position among the kept lines: 25 lines
    // pass through room for 10, so at least 15 written after it are already dropped when it is
    // used.
    const auto mark = Log::written();
    for (int i = 0; i < 25; ++i) Log::info("line " + std::to_string(i));
    const auto since = Log::since(mark);
    ASSERT_FALSE(since.empty());
    EXPECT_EQ(since.back().text, "line 24");
    EXPECT_LE(Log::lines().size(), 10u);
    // A mark taken at the end has nothing after it, even though older lines are still kept.
    EXPECT_EQ(Log::since(Log::written()).size(), 0u);
    // The capacity is shared by the process; left at 10, it would drop lines that later tests look
    // for.
    Log::setCapacity(200000);
}

// What a replay keeps of a frame is everything the frame's queries read, and putting it back gives the
// same answers.
TEST(Input, AFrameTakenWholeIsPutBackWhole) {
    Input in;
    in.keyEvent(Key::W, true);
    in.press(Key::Mouse0);
    in.pointerMoved(100, 200);
    in.pointerDelta(3, -4);
    in.scrolled(1);
    in.setTouches({Touch{0, 5, 6, Touch::Phase::Began}});
    in.setAxis("Look X", 0.5f);
    in.setControllerCount(1);
    in.appEvent(AppEvent::FocusLost);
    in.beginFrame();
    // Held by value, so the frame can be given to an Input other than the one that recorded it.
    const Input::Frame taken = in.frame();
    EXPECT_EQ(taken.events, std::vector<AppEvent>{AppEvent::FocusLost});

    Input other;
    // The second Input starts with a key and an axis that the taken frame lacks, so merging
    // instead of replacing would show up as S held or Vertical at 1.
    other.keyEvent(Key::S, true);
    other.setAxis("Vertical", 1);
    other.beginFrame();
    other.setFrame(taken);
    EXPECT_FALSE(other.held(Key::S)) << "what the devices gave is replaced, not added to";
    EXPECT_EQ(other.deviceAxis("Vertical"), 0);
    EXPECT_TRUE(other.held(Key::W) && other.down(Key::W));
    EXPECT_TRUE(other.down(Key::Mouse0));
    EXPECT_EQ(other.pointerX(), 100);
    EXPECT_EQ(other.pointerDeltaY(), -4);
    EXPECT_EQ(other.scrollDelta(), 1);
    EXPECT_EQ(other.touchCount(), 1);
    EXPECT_EQ(other.deviceAxis("Look X"), 0.5f);
    // The 3 pixels of movement read as 3 / 10 = 0.3 on the restored side too, as they would have
    // where they were recorded.
    EXPECT_EQ(other.deviceAxis("Mouse X"), 0.3f);
    EXPECT_TRUE(other.controllerConnected());
    EXPECT_EQ(other.appEvents(), taken.events);
    other.beginFrame();
    EXPECT_TRUE(other.appEvents().empty()) << "an application event counts for its frame only";
}

namespace {
// Records what a component hears and how far the store had got at that moment. describe registers
// the three handlers under their names; all of them end in note.
struct AwayWatcher : Component {
    std::vector<std::string> heard;
    // Overwritten by each call, so it holds the store's acknowledged count as of the latest event
    // heard.
    std::uint64_t storedWhenHeard = 0;
    void OnApplicationFocus(bool focus) { note(focus ? "focus" : "no focus"); }
    void OnApplicationPause(bool paused) { note(paused ? "background" : "foreground"); }
    void OnControllerLost() { note("pad gone"); }
    void note(const std::string& what) {
        heard.push_back(what);
        storedWhenHeard = engine().store().acknowledged();
    }
    static void describe(Type<AwayWatcher>& t) {
        t.op("OnApplicationFocus", &AwayWatcher::OnApplicationFocus)
            .op("OnApplicationPause", &AwayWatcher::OnApplicationPause)
            .op("OnControllerLost", &AwayWatcher::OnControllerLost);
    }
};
}  // namespace

// Focus, background and a pulled pad reach every component that listens, at the start of the frame
// that reads them; going away makes every stored value durable first.
TEST(Input, ApplicationEventsReachTheComponentsThatListenAfterTheStoreIsSaved) {
    Log::setEcho(false);
    registry().add<AwayWatcher>("AwayWatcher");
    // The process id keeps runs at the same time apart, and the folder is removed first so values
    // left by an earlier run cannot be read back.
    const auto data = std::filesystem::temp_directory_path() / ("cb_away_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    Engine engine;
    std::string error;
    auto store = Store::open(data, &error);
    ASSERT_TRUE(store) << error;
    // The engine takes over the store here, so the test reaches it through engine.store() from now
    // on.
    engine.setStore(std::move(store));
    auto* a = engine.createObject("A")->addComponent<AwayWatcher>();
    auto* b = engine.createObject("B")->addComponent<AwayWatcher>();
    // An object without a listener, to show that the events pass over it.
    engine.createObject("Quiet");
    // Gets the watchers' first frame out of the way before any event is sent.
    engine.frame(1.0 / 60);

    // Queues a write just before the engine is told it is going away, so there is something to
    // make durable.
    engine.store().setInt("CurrentMission", 3);
    engine.input().appEvent(AppEvent::FocusLost);
    engine.input().appEvent(AppEvent::EnteredBackground);
    EXPECT_TRUE(a->heard.empty()) << "nothing before the frame reads it";
    engine.frame(1.0 / 60);
    EXPECT_EQ(a->heard, (std::vector<std::string>{"no focus", "background"}));
    EXPECT_EQ(b->heard, a->heard);
    // The acknowledged count noted inside the handler equals all writes queued, so none was still
    // waiting when the component was told.
    EXPECT_EQ(a->storedWhenHeard, engine.store().queued()) << "the write was on disk before the game heard";
    engine.input().appEvent(AppEvent::EnteredForeground);
    engine.input().appEvent(AppEvent::FocusGained);
    engine.input().appEvent(AppEvent::ControllerLost);
    engine.frame(1.0 / 60);
    // The list keeps growing over both frames: two entries from going away, then three in the
    // order they were sent.
    EXPECT_EQ(a->heard,
              (std::vector<std::string>{"no focus", "background", "foreground", "focus", "pad gone"}));
    engine.frame(1.0 / 60);
    EXPECT_EQ(a->heard.size(), 5u) << "each is heard once";
    // Detaches the store before its folder is deleted.
    engine.setStore(nullptr);
    std::filesystem::remove_all(data);
}
