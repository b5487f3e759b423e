// Two engines in one process, side by side: neither sees the other's handles, time, random numbers,
// scheduled calls, routines, templates, assets or context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Watcher.h"
#include "platform/engine/SceneFile.h"

using namespace cb;
using cbtest::takeJournal;
using cbtest::Watcher;
using Lines = std::vector<std::string>;

namespace {

// Has one routine that waits a second and then adds a line to steps, so an empty list means it has
// not been resumed yet.
struct Waiter : Component {
    std::vector<std::string> steps;
    Routine run() {
        co_await wait(1.0f);
        steps.push_back("after 1s");
    }
};

// Put into an engine's assets by hand in the test below, so no loader is registered for it.
struct Note : Asset {
    std::string text;
};

// What a package might keep per engine.
struct Tally {
    int count = 0;
};

class TwoEngines : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        cbtest::registerWatcher();
        // The journal is shared by the process, and so by both engines and by earlier tests; each
        // test has to start with it empty.
        takeJournal();
    }
    Engine a, b;
};

TEST_F(TwoEngines, HandlesAreTheirOwn) {
    EXPECT_NE(a.handles().number(), b.handles().number());
    Object* inA = a.createObject("same");
    Object* inB = b.createObject("same");
    Ref<Object> refA(inA), refB(inB);
    EXPECT_EQ(refA.get(), inA);
    EXPECT_EQ(refB.get(), inB);
    // The index of a reference differs between the tables even for their first slots, so a
    // reference into one cannot be mistaken for one into the other.
    EXPECT_NE(refA.index, refB.index) << "the same first slot, in two tables";
    EXPECT_EQ(a.handles().live(), 1u);
    EXPECT_EQ(b.handles().live(), 1u);

    // Churn in one leaves the other's references alone.
    for (int i = 0; i < 100; ++i) b.destroyImmediate(b.createObject("churn"));
    b.destroyImmediate(inB);
    EXPECT_FALSE(refB);
    EXPECT_EQ(refA.get(), inA);
    EXPECT_EQ(a.find("same"), inA);
    EXPECT_EQ(b.find("same"), nullptr);
}

TEST_F(TwoEngines, AReferenceIntoAnEngineThatIsGoneStaysEmpty) {
    // Held by pointer so that this engine can be destroyed while the references into it live on.
    auto first = std::make_unique<Engine>();
    Ref<Object> stale(first->createObject("old"));
    Ref<Watcher> staleComponent(stale->addComponent<Watcher>());
    // Read before the reset, as the handle table goes away with its engine.
    const std::uint32_t number = first->handles().number();
    first.reset();
    EXPECT_FALSE(stale);
    EXPECT_FALSE(staleComponent);
    // The next engine takes the freed number; its first objects fill the same slots.
    Engine next;
    EXPECT_EQ(next.handles().number(), number);
    Object* fresh = next.createObject("new");
    fresh->addComponent<Watcher>();
    // Makes sure the slot really was reused. Without that, the empty references below would prove
    // little; with the same index, only the generation tells old from new.
    EXPECT_EQ(Ref<Object>(fresh).index, stale.index);
    EXPECT_FALSE(stale) << "same slot, newer generation";
    EXPECT_FALSE(staleComponent);
}

TEST_F(TwoEngines, ClocksAndRandomNumbersAreTheirOwn) {
    a.runFrames(30, 0.1);
    b.frame(0.1);
    EXPECT_EQ(a.clock().frameCount(), 30);
    EXPECT_EQ(b.clock().frameCount(), 1);
    // Stops the scaled time of a only; the next frame of b must still pass the full 0.1 s.
    a.clock().setTimeScale(0);
    b.frame(0.1);
    EXPECT_FLOAT_EQ(b.clock().timeScale(), 1);
    EXPECT_FLOAT_EQ(b.clock().deltaTime(), 0.1f);

    // Both start from the same seed; drawing from one does not move the other.
    const float firstOfA = a.random().value();
    // A second draw from a, so that a shared generator would give b its third number and not its
    // first.
    a.random().value();
    EXPECT_EQ(b.random().value(), firstOfA);
    b.random().seed(7);
    // fresh has the default seed that the engines start from. Two draws from it are thrown away to
    // match the two taken from a, so the third of each must agree, even though b was seeded anew
    // in between.
    Random seven(7), fresh;
    EXPECT_EQ(b.random().value(), seven.value());
    fresh.value();
    fresh.value();
    EXPECT_EQ(a.random().value(), fresh.value()) << "a goes on from its own seed";
}

TEST_F(TwoEngines, ScheduledCallsAndRoutinesRunOnTheirOwnFrames) {
    auto* wa = a.createObject("wa")->addComponent<Watcher>();
    auto* wb = b.createObject("wb")->addComponent<Watcher>();
    wa->quietFrames = wb->quietFrames = true;
    auto* waiter = a.createObject("waiter")->addComponent<Waiter>();
    waiter->startRoutine(waiter->run());
    // One frame each lets the first callbacks run; taking the journal afterwards leaves only what
    // the scheduled calls add.
    a.frame(1.0 / 60);
    b.frame(1.0 / 60);
    takeJournal();
    wa->invoke("Ping", 0.5f);
    EXPECT_EQ(a.pendingInvokes(), 1u);
    EXPECT_EQ(b.pendingInvokes(), 0u);
    EXPECT_EQ(a.routineCount(), 1u);
    EXPECT_EQ(b.routineCount(), 0u);

    // Both engines' watchers write to the same journal, so an empty one shows that neither ran a
    // call.
    b.runFrames(120);  // two seconds in b: nothing of a's is due
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_TRUE(waiter->steps.empty());
    // 40 frames at 60 a second are about 0.67 s: past the 0.5 s of the call, but short of the
    // routine's 1 s.
    a.runFrames(40);
    EXPECT_EQ(takeJournal(), (Lines{"wa:ping"}));
    // Together with the 40 before, 70 frames are about 1.17 s, so the routine has resumed,
    // finished and left the count.
    a.runFrames(30);
    EXPECT_EQ(waiter->steps, (Lines{"after 1s"}));
    EXPECT_EQ(a.routineCount(), 0u);
}

TEST_F(TwoEngines, TemplatesAssetsAndContextAreTheirOwn) {
    // A template made from a function: instantiating it passes in the engine, and the object is
    // created there.
    a.templates().add("Crate", std::make_shared<CodeTemplate>([](Engine& e, Object* parent) {
                          return e.createObject("crate", parent);
                      }));
    std::string error;
    ASSERT_TRUE(a.templates().find("Crate"));
    EXPECT_FALSE(b.templates().find("Crate", &error));
    EXPECT_EQ(error, "no template named Crate");
    Object* copy = a.instantiate(*a.templates().find("Crate"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->engine(), &a);

    auto note = std::make_shared<Note>();
    note->text = "only in a";
    // Stored under its type and path, so the load below returns this very object; the comparison
    // is of pointers, not of text.
    a.assets().put(typeid(Note), "notes/one.txt", note);
    EXPECT_EQ(a.assets().load<Note>("notes/one.txt"), note);
    EXPECT_FALSE(b.assets().load<Note>("notes/one.txt", &error));
    a.assets().setRoot("/tmp/a");
    EXPECT_EQ(b.assets().root(), "");

    a.context<Tally>().count = 3;
    EXPECT_EQ(b.context<Tally>().count, 0);
    EXPECT_EQ(a.context<Tally>().count, 3);
}

// Template files: each engine reads them from its own folder and keeps what it read.
TEST_F(TwoEngines, TemplateFilesComeFromEachEnginesFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("cb_two_engines_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Both folders hold a file of the same name with a different object name inside, so the copies
    // show which folder was read.
    for (const char* side : {"a", "b"}) {
        fs::create_directories(dir / side);
        std::ofstream(dir / side / "Thing.json") << R"({"name": "thing from )" << side << R"("})";
    }
    setTemplateFolder(a, (dir / "a").string());
    setTemplateFolder(b, (dir / "b").string());
    auto ta = a.templates().find("Thing"), tb = b.templates().find("Thing");
    ASSERT_TRUE(ta && tb);
    // The copy is named after the object in the file, not after the file, with "(Clone)" added.
    EXPECT_EQ(a.instantiate(*ta)->name(), "thing from a(Clone)");
    EXPECT_EQ(b.instantiate(*tb)->name(), "thing from b(Clone)");
    fs::remove_all(dir);
}

}  // namespace
