#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "app/Options.h"
#include "app/Subsystems.h"
#include "app/Types.h"
#include "autoplay/AutoplayBot.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameDialogs_KT70.h"
#include "missions/ObjectiveHandler.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/HitScanGun.h"
#include "platform/character/InputBinding.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/physics/BoxCollider.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kSource = CELLBLOCK_SOURCE_DIR;
// The fixture: mission 4 (two guards in a yard who shoot back, a cell's checkpoint, a carry up the
// two-level lift the way takes to a gantry) and, after it through the next button, mission 0 (a tank's
// barrel to shoot, a ride up the tower lift, a checkpoint at the top).
const fs::path kFixture = kSource / "tests/autoplay/scenes/fixture_missions.json";
constexpr int kFrames = 60 * 600;

// The whole game headless, on a fresh store, as `cellblock --headless` runs it.
class Autoplay : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        data = fs::temp_directory_path() / ("cb_autoplay_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        start();
    }
    void TearDown() override {
        engine.reset();
        fs::remove_all(data);
    }

    // A new process, as far as the game can tell: process-wide values as at start, an empty store.
    void start() {
        engine.reset();
        GlobalScripts::CurrLevelIndex = 4;
        GlobalScripts::CurrPlayer = 0;
        fs::remove_all(data);
        engine = std::make_unique<Engine>();
        engine->assets().setRoot((kSource / "assets").string());
        std::string error;
        auto store = Store::open(data.string(), &error);
        ASSERT_TRUE(store) << error;
        engine->setStore(std::move(store));
        engine->setBuildList(loadBuildList(*engine, (kSource / "assets").string(), &error));
        ASSERT_FALSE(engine->buildList().empty()) << error;
        Options o;
        o.headless = true;
        installSubsystems(*engine, o);
    }

    void loadFixture() { ASSERT_TRUE(engine->loadSceneNow(sceneFromFile(kFixture.string()))); }

    // Frames until the bot is done (or `frames` have run); `meddle` runs before every frame.
    AutoplayBot::Verdict play(AutoplayBot& bot, int frames = kFrames,
                              const std::function<void()>& meddle = {}) {
        for (int i = 0; i < frames && bot.verdict() == AutoplayBot::Verdict::Playing; ++i) {
            if (meddle) meddle();
            bot.beforeFrame();
            if (bot.verdict() != AutoplayBot::Verdict::Playing) break;
            engine->frame(1.0 / 60.0);
        }
        return bot.verdict();
    }

    Object* player() const { return engine->find("First Person Controller"); }
    // The key the player's binding table pauses with.
    static Key pauseKey() {
        for (const InputBinding& b : defaultBindings()) {
            if (b.action == "Pause" && b.key != Key::None) return b.key;
        }
        return Key::None;
    }
    static bool shown(const Ref<Object>& o) { return o.get() && o.get()->activeInHierarchy(); }

    fs::path data;
    std::unique_ptr<Engine> engine;
};

TEST_F(Autoplay, WinsTwoMissionsThroughTheirDialogsTheSameWayEveryRun) {
    struct Run {
        std::vector<MissionRun> runs;
        Vec3 at;
        long long frames = 0;
    };
    std::vector<Run> seen;
    for (int i = 0; i < 2; ++i) {
        start();
        loadFixture();
        AutoplayBot bot(*engine, AutoplayPlan{0, false});
        int guardShots = 0;
        ASSERT_EQ(play(bot, kFrames,
                       [&] {
                           int shots = 0;
                           for (const char* g : {"GuardA", "GuardB"}) {
                               const Object* guard = engine->find(g);
                               const auto* gun =
                                   guard ? guard->getComponentInChildren<HitScanGun>() : nullptr;
                               shots += gun ? gun->shotsFired() : 0;
                           }
                           guardShots = std::max(guardShots, shots);
                       }),
                  AutoplayBot::Verdict::Won)
            << bot.report();
        // The guards saw the player coming and fired at it.
        EXPECT_GT(guardShots, 0);
        // Mission 0's success dialog is up; its tank went with the barrel, the player stands on the tower.
        EXPECT_TRUE(shown(GameDialogs_KT70::instance->successPanel));
        EXPECT_EQ(ObjectiveHandler::instance->currentLevel, 0);
        EXPECT_FALSE(engine->findIncludingInactive("TankHull")->activeSelf());
        EXPECT_GT(player()->position().y, 3.5f);
        EXPECT_EQ(engine->store().getInt("CurrentMission"), 1);
        seen.push_back({bot.runs(), player()->position(), engine->time().frameCount});
    }
    ASSERT_EQ(seen[0].runs.size(), 2u);
    EXPECT_EQ(seen[0].runs[0].mission, 4);
    EXPECT_EQ(seen[0].runs[1].mission, 0);
    for (const MissionRun& r : seen[0].runs) {
        EXPECT_GE(r.won, r.started);
        EXPECT_EQ(r.deaths, 0);
    }
    // Same seed, same scene, same input: the same run to the frame.
    EXPECT_EQ(seen[0].frames, seen[1].frames);
    EXPECT_EQ(seen[0].at.x, seen[1].at.x);
    EXPECT_EQ(seen[0].at.z, seen[1].at.z);
    EXPECT_EQ(seen[0].runs[1].won, seen[1].runs[1].won);
}

// Whatever comes up on the way, the bot answers it through the dialog's button and still wins: a pause,
// a death that reloads the mission, a death early in mission 0 that puts the player back in place.
TEST_F(Autoplay, AnswersThePauseAndFailureDialogsAndStillWins) {
    struct Case {
        const char* what;
        int mission, objective;
        bool kill;  // the player dies there, else the pause key is pressed
        int deaths;
        bool reloads;
    };
    const Case cases[] = {
        {"pause in mission 4", 4, 1, false, 0, false},
        {"death in mission 4", 4, 1, true, 1, true},
        {"death in mission 0, objective 1", 0, 1, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        loadFixture();
        AutoplayBot bot(*engine, AutoplayPlan{0, false});
        bool done = false, paused = false, back = false, sameScene = false;
        double objectiveSeen = -1;
        RefBase handlerThen;
        const auto meddle = [&] {
            const ObjectiveHandler* h = ObjectiveHandler::instance.get();
            const GameDialogs_KT70* d = GameDialogs_KT70::instance.get();
            if (d && shown(d->pausedPanel)) paused = true;
            // Back in play after the dialog: in the same scene, or in a new one.
            if (done && !back && h && d && !shown(d->pausedPanel) && !shown(d->failedPanel) && h->Started &&
                player()->getComponent<CharacterMotor>()->isAlive) {
                back = true;
                sameScene = handlerThen.target() != nullptr;
            }
            if (done || !h || h->currentLevel != c.mission || h->Progress != c.objective || h->fading) return;
            // Two seconds into the objective, on the way.
            const double now = engine->time().time;
            if (objectiveSeen < 0) objectiveSeen = now;
            if (now - objectiveSeen < 2) return;
            done = true;
            handlerThen = RefBase(h);
            if (c.kill)
                engine->sendMessage(player(), "OnDead");
            else
                engine->input().press(pauseKey());
        };
        ASSERT_EQ(play(bot, kFrames, meddle), AutoplayBot::Verdict::Won) << bot.report();
        ASSERT_TRUE(done);
        EXPECT_EQ(paused, !c.kill);
        int deaths = 0;
        for (const MissionRun& r : bot.runs()) deaths += r.deaths;
        EXPECT_EQ(deaths, c.deaths);
        // A restart that reloads plays the mission from its start, in a scene of its own.
        EXPECT_TRUE(back);
        EXPECT_EQ(sameScene, !c.reloads);
    }
}

TEST_F(Autoplay, GivesUpSayingWhatItWasDoingAndWhere) {
    loadFixture();
    // The cell's doorway walled up before the way is planned: its checkpoint cannot be reached.
    auto* front = engine->find("/Cell/FrontA")->getComponent<BoxCollider>();
    front->size = {0.3f, 3, 6.3f};
    AutoplayBot bot(*engine, AutoplayPlan{});
    ASSERT_EQ(play(bot), AutoplayBot::Verdict::GaveUp);
    const std::string& r = bot.report();
    for (const char* part : {"autoplay gave up: ", "mission 4, objective 1 (Secure)", "GoTo", "/Goals/Cell",
                             "/CellCheckpoint", "the player at [", "s of simulated play"}) {
        EXPECT_NE(r.find(part), std::string::npos) << part << " in\n" << r;
    }
    EXPECT_TRUE(bot.runs().size() == 1 && bot.runs()[0].won < 0);
    // Nothing stays pressed once it is done.
    engine->frame(1.0 / 60.0);
    EXPECT_EQ(engine->input().axis("Horizontal"), 0);
    EXPECT_FALSE(engine->input().held(Key::Mouse0));
}

// From the first scene of a run through the consent screen, the privacy dialog, the menu and the mission
// list, to the gameplay scene of the mission the list should give: the one asked for when it is open,
// else the furthest open one before it.
TEST_F(Autoplay, TapsItsWayFromTheConsentScreenToTheMissionToPlay) {
    struct Case {
        const char* what;
        int unlocked, wanted, lands;
    };
    const Case cases[] = {
        {"fresh store, mission 2 wanted", 0, 2, 0},
        {"three missions open, mission 2 wanted", 3, 2, 2},
        {"three missions open, none wanted", 3, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        if (c.unlocked > 0) {
            engine->store().setInt("Unlocked", c.unlocked);
            engine->store().setInt("CurrentMission", c.unlocked);
        }
        int consent = -1;
        for (std::size_t i = 0; i < engine->buildList().size(); ++i) {
            if (engine->buildList()[i].name == "Consent") consent = static_cast<int>(i);
        }
        ASSERT_TRUE(engine->loadSceneNow(consent));
        AutoplayBot bot(*engine, AutoplayPlan{c.wanted, false});
        const auto inGameplay = [&] {
            const ObjectiveHandler* h = ObjectiveHandler::instance.get();
            return h && h->Started;
        };
        for (int i = 0; i < 60 * 120 && !inGameplay() && bot.verdict() == AutoplayBot::Verdict::Playing;
             ++i) {
            bot.beforeFrame();
            engine->frame(1.0 / 60.0);
        }
        ASSERT_TRUE(inGameplay()) << bot.report();
        EXPECT_EQ(ObjectiveHandler::instance->currentLevel, c.lands);
        EXPECT_EQ(engine->store().getInt("result_gdpr"), 1);
        EXPECT_EQ(engine->store().getInt("policy"), 1);
    }
}

// The shipped game from its first scene through all five missions, as a player plays them: no warning or
// error comes up more than a few times. A line that repeats is a fault that goes on and on (a lift that
// cannot find one of its zones warns every physics step the player touches any trigger).
TEST_F(Autoplay, PlaysEveryShippedMissionWithoutAWarningOrErrorThatRepeats) {
    int consent = -1;
    for (std::size_t i = 0; i < engine->buildList().size(); ++i) {
        if (engine->buildList()[i].name == "Consent") consent = static_cast<int>(i);
    }
    const std::size_t mark = Log::written();
    ASSERT_TRUE(engine->loadSceneNow(consent));
    AutoplayBot bot(*engine, AutoplayPlan{4, false});
    ASSERT_EQ(play(bot, 60 * 60 * 15), AutoplayBot::Verdict::Won) << bot.report();
    ASSERT_EQ(bot.runs().size(), 5u);
    // The same fault with another number in it is the same line.
    std::map<std::string, int> seen;
    for (const LogLine& line : Log::since(mark)) {
        if (line.level == LogLevel::Info) continue;
        std::string shape = line.level == LogLevel::Error ? "error: " : "warning: ";
        for (const char ch : line.text) {
            const bool digit = ch >= '0' && ch <= '9';
            if (!digit)
                shape += ch;
            else if (shape.back() != '#')
                shape += '#';
        }
        ++seen[shape];
    }
    constexpr int kFew = 3;
    for (const auto& [shape, times] : seen) EXPECT_LE(times, kFew) << shape;
}

}  // namespace
