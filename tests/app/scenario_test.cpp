/*
 * Runs short scenario texts against an engine and checks the returned status and the wording of
 * the report. Status 0 means the steps passed, 1 that a step failed while running, and 2 that the
 * text was malformed, a scene was refused or the file could not be read. A text is parsed whole
 * before its first step runs. The engine and its store last for a test, so one play() can build on
 * the one before, and several tests end a text with a "store set" whose value later shows whether
 * the run got that far.
 */
#include "app/Scenario.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "FixtureTypes.h"
#include "app/Types.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kConsole = fs::path(CELLBLOCK_SOURCE_DIR) / "tests/scenarios/console";

class Console : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        registerFixtureTypes();
        // Process id and test name together keep tests running side by side out of each other's
        // store; the removal below clears what an earlier process with the same id may have left.
        data = fs::temp_directory_path() / ("cb_console_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        std::string error;
        auto store = Store::open(data, &error);
        // A fatal failure here makes gtest skip the test body, so no test runs without a store.
        // TearDown still runs.
        ASSERT_TRUE(store) << error;
        engine.setStore(std::move(store));
        installNullPresentation(engine);
        // The order matters: index 0 is the scene that gets refused, index 1 is Console, and index
        // 2 is the first one out of range. The loading test uses all three numbers.
        engine.setBuildList({sceneFromFile((kConsole / "scenes/Broken.json").string()),
                             sceneFromFile((kConsole / "scenes/Console.json").string())});
    }
    void TearDown() override {
        // The engine member is destroyed after TearDown, so the store is taken from it before the
        // folder goes.
        engine.setStore(nullptr);
        fs::remove_all(data);
    }
    // Plays the text as if it were a file in the console's scenario folder.
    int play(const std::string& text) {
        std::ostringstream out;
        const int status = scenario::run(engine, text, (kConsole / "t.scenario").string(), out);
        report = out.str();
        // Reports name the file as given; keep them short here.
        for (std::size_t at; (at = report.find(kConsole.string() + "/")) != std::string::npos;) {
            // The extra 1 takes the slash as well, leaving "t.scenario:2: ..." from the full path.
            // The search restarts until no occurrence is left, since a report can name the file
            // many times.
            report.erase(at, kConsole.string().size() + 1);
        }
        return status;
    }

    fs::path data;
    Engine engine;
    std::string report;
};

TEST_F(Console, MalformedFileReportsEveryBadLineAndRunsNothing) {
    const int status = play(
        "store set Ran 1\n"
        "jump 3\n"
        "frames ten\n"
        "\n"
        "   # a comment\n"
        "tap UICanvas/PlayButton\n"
        "tap /UICanvas//PlayButton\n"
        "expect active type:NoSuchType true\n"
        "expect active /Manager maybe\n"
        "expect field /Manager FixtureProbe count \"two\"\n"
        "expect field /Manager FixtureProbe cuont 2\n"
        "set /Manager FixtureProbe offset [1, 2]\n"
        "call /Manager FixtureProbe Nope\n"
        "call /Manager FixtureProbe Add words\n"
        "expect log \"open\n"
        "press NoKey\n"
        "seconds 1 scaled\n"
        "expect timescale\n"
        "frames 2 3\n"
        "expect field type:FixtureProbe.label FixtureProbe count 2\n");
    EXPECT_EQ(status, 2);
    // The whole report is compared: bad lines in file order, the line echoed first and its reason
    // indented below. Rewording a message or adding a check to the parser means updating this
    // text.
    EXPECT_EQ(
        report,
        "t.scenario:2: jump 3\n  unknown step jump 3\n"
        "t.scenario:3: frames ten\n  expected a number of frames (a whole number), got ten\n"
        "t.scenario:6: tap UICanvas/PlayButton\n"
        "  bad path UICanvas/PlayButton: a path starts with '/', 'tag:' or 'type:'\n"
        "t.scenario:7: tap /UICanvas//PlayButton\n  bad path /UICanvas//PlayButton: an empty name between "
        "'/'\n"
        "t.scenario:8: expect active type:NoSuchType true\n"
        "  bad path type:NoSuchType: no component type NoSuchType\n"
        "t.scenario:9: expect active /Manager maybe\n  expected the active state (true or false), got maybe\n"
        "t.scenario:10: expect field /Manager FixtureProbe count \"two\"\n"
        "  expected a 32-bit integer for this int field, got \"two\"\n"
        "t.scenario:11: expect field /Manager FixtureProbe cuont 2\n  FixtureProbe has no field cuont\n"
        "t.scenario:12: set /Manager FixtureProbe offset [1, 2]\n"
        "  expected [x, y, z] for this vector field, got [1, 2]\n"
        "t.scenario:13: call /Manager FixtureProbe Nope\n  FixtureProbe has no operation Nope\n"
        "t.scenario:14: call /Manager FixtureProbe Add words\n"
        "  FixtureProbe.Add: argument \"words\" is not an int\n"
        "t.scenario:15: expect log \"open\n  unterminated \"text\"\n"
        "t.scenario:16: press NoKey\n  unknown key NoKey\n"
        "t.scenario:17: seconds 1 scaled\n  expected nothing or unscaled after the seconds\n"
        "t.scenario:18: expect timescale\n  missing a time scale\n"
        "t.scenario:19: frames 2 3\n  unexpected 3 at the end of the line\n"
        "t.scenario:20: expect field type:FixtureProbe.label FixtureProbe count 2\n"
        "  bad path type:FixtureProbe.label: FixtureProbe has no reference field label\n"
        "t.scenario: malformed scenario (17 lines), nothing was run\n");
    EXPECT_EQ(engine.store().getInt("Ran"), 0);
}

TEST_F(Console, ListsNestedTooDeeplyMakeTheLineMalformed) {
    // Builds balanced brackets: depth 2 gives "[[]]".
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(play("frames " + nested(100000) + "\n"), 2);
    EXPECT_NE(report.find("\n  lists nested deeper than 200 levels\n"), std::string::npos)
        << report.substr(report.size() - 200);
    // Two hundred levels are still words: the step itself says what is wrong with them.
    EXPECT_EQ(play("frames " + nested(200) + "\n"), 2);
    // The echoed line alone holds 400 brackets, so a failure message starts past most of them.
    EXPECT_NE(report.find("expected a number of frames"), std::string::npos) << report.substr(400);
}

TEST_F(Console, FailedExpectationStopsTheRunWithItsLine) {
    EXPECT_EQ(play("scene load scenes/Console.json\n"
                   "expect field /Manager FixtureProbe count 2\n"
                   "# the one that fails:\n"
                   "expect field /Manager FixtureProbe offset [1, 2, 3.5]\n"
                   "store set After 1\n"),
              1);
    EXPECT_EQ(report,
              "t.scenario:4: expect field /Manager FixtureProbe offset [1, 2, 3.5]\n"
              "  expected: [1, 2, 3.5]\n"
              "  actual:   [1, 2, 3]\n");
    // The step after the failure did not run.
    EXPECT_EQ(engine.store().getInt("After"), 0);
}

TEST_F(Console, StepsThatCannotActOrDoNotHoldFailWithWhatWasThere) {
    struct Case {
        const char* line;
        const char* expected;
        const char* actual;
    };
    // Pairs a step with the two halves of its failure report. The dotted paths follow reference
    // fields: ".peer" goes to the object a field refers to and ".friends.5" picks a list entry, so
    // an empty reference, a bad index and a list without an index need messages of their own. A
    // speed of 1.5002 against 1.5 shows that a difference of 0.0002 still counts as a mismatch.
    const Case cases[] = {
        {"tap /UICanvas/LockedButton", "an interactable Button on /UICanvas/LockedButton",
         "not interactable"},
        {"tap /UICanvas/Label", "a Button on /UICanvas/Label", "none"},
        {"tap /UICanvas/Nothing", "a button at /UICanvas/Nothing", "no object /UICanvas/Nothing"},
        {"tap tag:NoSuchTag", "a button at tag:NoSuchTag", "no active object tagged NoSuchTag"},
        {"call /Keys FixtureProbe Bump", "a FixtureProbe on /Keys", "none"},
        {"set /Manager FixtureProbe target /Nowhere", "/Nowhere", "no object /Nowhere"},
        {"expect active /UICanvas/Panel true", "true", "false"},
        {"expect active /Helper.peer true", "true", "/Helper.peer is none"},
        {"expect active /Manager.friends.5 true", "true", "/Manager.friends.5 is out of range (2 entries)"},
        {"expect active /Manager.friends true", "true", "/Manager.friends is a list: add .INDEX"},
        {"expect active /Keys.target true", "true", "/Keys has no reference field target"},
        {"expect gone /Helper", "nothing at /Helper", "/Helper (active)"},
        {"expect log \"never said\"", "a log line \"never said\" since the last mark",
         "no lines since the mark"},
        {"expect store FixtureCount 4", "4", "0"},
        {"expect timescale 0.5", "0.5", "1"},
        {"expect scene Gameplay", "Gameplay", "Console"},
        {"expect field /Manager FixtureProbe mode Idle", "Idle", "Running"},
        {"expect field /Manager FixtureProbe friends [/Helper]", "[/Helper]", "[/UICanvas/Panel, /Helper]"},
        {"expect field /Manager FixtureProbe peer none", "none", "/Helper"},
        {"expect field /Manager FixtureProbe label \"Manager\"", "\"Manager\"", "\"manager\""},
        {"expect field /Manager FixtureProbe speed 1.5002", "1.5002", "1.5"},
        {"expect field /Manager FixtureProbe arg 8", "8", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(play("scene load scenes/Console.json\n" + std::string(c.line) + "\n"), 1);
        EXPECT_EQ(report, "t.scenario:2: " + std::string(c.line) + "\n  expected: " + c.expected +
                              "\n  actual:   " + c.actual + "\n");
    }
    EXPECT_EQ(
        play("scene load scenes/Console.json\ncall /Manager FixtureProbe Say \"said\"\nexpect no-log said\n"),
        1);
    EXPECT_EQ(report,
              "t.scenario:3: expect no-log said\n  expected: no log line \"said\" since the last mark\n"
              "  actual:   it was logged\n");
}

TEST_F(Console, LoadsScenesByIndexNameAndFileAndStopsAtARefusal) {
    // The same scene by build index, by name and by file. An index or name is looked up in the
    // build list, the file beside the scenario.
    EXPECT_EQ(play("scene load 1\nexpect scene Console\nscene load Console\nexpect active /Manager true\n"
                   "scene load scenes/Console.json\nexpect scene Console\n"),
              0)
        << report;
    EXPECT_EQ(report, "t.scenario: passed (6 steps)\n");

    // A scene that cannot be loaded gives status 2, unlike the failed expectations above, which
    // give 1.
    EXPECT_EQ(play("scene load Nowhere\n"), 2);
    EXPECT_EQ(report, "t.scenario:1: scene load Nowhere\n  no scene named Nowhere in the build list\n");
    EXPECT_EQ(play("scene load 2\n"), 2);
    EXPECT_EQ(report, "t.scenario:1: scene load 2\n  no scene with build index 2 (the build list has 2)\n");
    EXPECT_EQ(play("scene load 0\n"), 2);
    EXPECT_EQ(report,
              "t.scenario:1: scene load 0\n  scene refused: scenes/Broken.json: "
              "/objects/0/components/0/count: expected "
              "integer, got string\n");

    // A load the game asks for, refused at the end of a frame, stops the run too.
    EXPECT_EQ(play("scene load Console\ncall /Manager FixtureProbe LoadScene Broken\nframes 10\nstore set "
                   "After 1\n"),
              2);
    EXPECT_NE(report.find("t.scenario:3: frames 10\n  scene refused: "), std::string::npos) << report;
    EXPECT_EQ(engine.store().getInt("After"), 0);
    // A refused load leaves the scene that was active in place.
    EXPECT_EQ(engine.activeSceneName(), "Console");
}

TEST_F(Console, SecondsOfGameTimeEndWhereTheGameFreezes) {
    // The timer would ring at 1 s; the game is frozen at 0.5 s by a scheduled call of its own.
    ASSERT_EQ(play("scene load Console\nframes 1\n"), 0) << report;
    // Schedules the game's own SetTimeScale(0) to ring 0.5 s from now. One frame has already run,
    // so the freeze falls near 0.5 + 1/60 s of game time.
    engine.findIncludingInactive("/Manager")
        ->getComponent<FixtureProbe>()
        ->invoke("SetTimeScale", 0.5f, Value::of(0.0f));
    const double unscaled = engine.time().unscaledTime;
    // No scene is loaded here, so the run carries on with the scheduled call pending. Once the
    // scale is 0, game time can no longer advance, and "seconds" must end instead of waiting for
    // it.
    EXPECT_EQ(play("seconds 10\nexpect timescale 0\nexpect no-log \"timer rang\"\nseconds 3\n"), 0) << report;
    EXPECT_NEAR(engine.time().time, 0.5 + 1 / 60.0, 0.02);
    // Half a second of real time for both steps together: the first stopped at the freeze, and
    // "seconds 3", begun while frozen, added nothing.
    EXPECT_NEAR(engine.time().unscaledTime - unscaled, 0.5, 0.02);

    // At half speed, 1 s of game time takes 2 s of real time.
    EXPECT_EQ(play("call /Manager FixtureProbe SetTimeScale 0.5\nseconds 1 unscaled\nseconds 1\n"), 0)
        << report;
    // Real time since the mark: 0.5 s before the freeze, 1 s for the unscaled step and 2 s for the
    // scaled one, 3.5 s in all. Game time gained 0.5 s and then 1 s, the 1.5 checked below.
    EXPECT_NEAR(engine.time().unscaledTime - unscaled, 3.5, 0.02);
    EXPECT_NEAR(engine.time().time, 0.5 + 1 / 60.0 + 1.5, 0.02);
}

TEST_F(Console, AreasCanAddStepsOfTheirOwn) {
    scenario::registerSteps();
    // The outer function runs while the text is parsed and takes the step's arguments in order;
    // the function it returns runs when the step's turn comes. Bad arguments thus make the text
    // malformed before anything is played.
    scenario::addStep("expect count", [](scenario::Args& a) -> scenario::Step {
        const scenario::ObjectPath path = a.path();
        const long long want = a.integer("a count", 0, 1000);
        a.end();
        // Captured by value, because path and want are gone by the time the step runs.
        return [=](scenario::Context& c) {
            // Resolved now and not while parsing, when the scene that holds the object has not
            // been loaded yet.
            Object* o = c.resolve(path);
            // The count is parsed within 0 to 1000, so -1 for an object that was not found cannot
            // match.
            const int got = o ? o->getComponent<FixtureProbe>()->count : -1;
            return got == want ? scenario::Outcome::pass()
                               : scenario::Outcome::fail(std::to_string(want), std::to_string(got));
        };
    });
    EXPECT_EQ(play("scene load Console\nexpect count /Manager 2\ntap /UICanvas/PlayButton\nexpect count "
                   "/Manager 4\n"),
              1);
    EXPECT_EQ(report, "t.scenario:4: expect count /Manager 4\n  expected: 4\n  actual:   3\n");
    // "lots" is not a number, so the added step is rejected in parsing like a built-in one.
    EXPECT_EQ(play("expect count /Manager lots\n"), 2);
}

TEST_F(Console, AnUnreadableFileIsMalformed) {
    // runScenario takes a path and no output stream; its message goes to standard error, so
    // capturing has to begin before the call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(runScenario(engine, (kConsole / "no-such.scenario").string()), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the scenario file"),
              std::string::npos);
}

}  // namespace
