/*
 * Tests the camera intro that runs before play, in its LevelIntro and LevelIntroEdit forms. The
 * callback given to loadFlow puts the component on the mission's intro object, and by the time
 * loadFlow returns the intro has had its first frame and stands at its first stop. The tests then
 * advance engine time, watch the follow camera's target, and check that the end restores the
 * cameras, sets up the objective, starts play and deactivates the intro object.
 */
#include "FlowFixture.h"
#include "missions/LevelIntro.h"
#include "missions/LevelIntroEdit.h"

using namespace cb;

namespace cbtest {
namespace {

using FlowIntro = FlowTest;

// The two masks share no bits, so a check on the game camera's mask cannot pass with the wrong
// one. They are named for when the game camera has them: while the intro runs, and once it has
// ended.
constexpr LayerMask kDuring{0x0Fu};
constexpr LayerMask kAfter{0xF0u};

struct IntroCams {
    Camera* game;
    Camera* intro;
};

// The intro camera's object starts inactive, so finding it active later shows that the intro
// switched it on.
IntroCams addCameras(Engine& e) {
    Object* game = e.createObject("GameCam");
    auto* gameCam = game->addComponent<Camera>();
    Object* intro = e.createObject("IntroCam");
    auto* introCam = intro->addComponent<Camera>();
    intro->addComponent<SmoothFollow>();
    intro->setActive(false);
    return {gameCam, introCam};
}

// Puts a LevelIntro with stops of these delays on mission `level`'s intro object.
void addIntro(Engine& e, int level, std::vector<float> delays, float delay, bool dontRotate = false) {
    IntroCams cams = addCameras(e);
    auto* intro = e.findIncludingInactive("Intro" + std::to_string(level))->addComponent<LevelIntro>();
    intro->MainCam = cams.game;
    intro->Cam = cams.intro;
    // The fields work the other way round from what their names suggest. After is applied when the
    // intro starts and Before when it ends.
    intro->Before = kAfter;
    intro->After = kDuring;
    intro->delay = delay;
    intro->DontRotate = dontRotate;
    Object* extra = e.createObject("IntroExtra");
    extra->setActive(false);
    intro->ToEnable = {extra};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        Object* stop = e.createObject("Stop" + std::to_string(i));
        // The stops face 30, 60, 90 degrees and so on. Each yaw differs from the others and from
        // the default, so a camera's yaw tells which stop it was taken from.
        stop->setEulerAngles({0, 30.0f * static_cast<float>(i + 1), 0});
        stop->setActive(false);
        intro->CamDummies.push_back({stop, delays[i]});
    }
}

// Names the stop that the intro camera follows, or gives "none" when no target has been set. The
// camera's object is inactive outside the intro, hence the lookup that includes inactive objects.
std::string followed(Engine& e) {
    const Object* t = e.findIncludingInactive("IntroCam")->getComponent<SmoothFollow>()->target.get();
    return t ? t->name() : "none";
}

// The intro deactivates its own object at the end, and the tests still read its fields after that,
// so the lookup must include inactive objects.
LevelIntro& intro(Engine& e, int level = 0) {
    return *e.findIncludingInactive("Intro" + std::to_string(level))->getComponent<LevelIntro>();
}

TEST_F(FlowIntro, StopsOfTwoThreeAndOneSecondsWithDelayFourEndAtSeven) {
    // The intro starts with the scene, in its first frame; from then on a quarter second per frame.
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler&) { addIntro(e, 0, {2, 3, 1}, 4); });
    // The scene's delay of 4 has been replaced by 7 at the start. The index is already 1 because
    // it points to the next stop, not to the one being shown.
    EXPECT_FLOAT_EQ(intro(engine()).delay, 7);
    EXPECT_EQ(intro(engine()).index, 1);
    EXPECT_TRUE(active("IntroCam"));
    EXPECT_TRUE(active("IntroExtra"));
    EXPECT_TRUE(active("Stop0"));
    EXPECT_EQ(engine().findIncludingInactive("GameCam")->getComponent<Camera>()->cullingMask, kDuring);

    std::vector<std::string> seen;
    bool ended = false;
    double endedAt = 0;
    const double start = engine().time().time;
    // Forty frames cover 10 s, which leaves 3 s after the end to show that the target and the
    // index then stay as they are.
    for (int i = 0; i < 40; ++i) {
        engine().frame(0.25);
        const double t = engine().time().time - start;
        seen.push_back(followed(engine()));
        if (!ended && !active("Intro0")) {
            ended = true;
            endedAt = t;
        }
    }
    // Frames end at 0.25, 0.5, ...: stop 0 through 1.75 s, stop 1 from 2 s, stop 2 from 5 s.
    EXPECT_EQ(seen[6], "Stop0");
    // Entry i was taken at 0.25 * (i + 1) s, so entry 7 belongs to 2 s and entry 19 to 5 s. The
    // last stop holds from 5 s to the end at 7 s, longer than its own delay of 1.
    EXPECT_EQ(seen[7], "Stop1");
    EXPECT_EQ(seen[18], "Stop1");
    EXPECT_EQ(seen[19], "Stop2");
    EXPECT_EQ(seen.back(), "Stop2");
    EXPECT_TRUE(ended);
    EXPECT_NEAR(endedAt, 7, 1e-6);
    EXPECT_EQ(intro(engine()).index, 3);

    EXPECT_FALSE(active("IntroCam"));
    EXPECT_FALSE(active("IntroExtra"));
    for (const char* stop : {"Stop0", "Stop1", "Stop2"}) EXPECT_FALSE(active(stop)) << stop;
    EXPECT_EQ(engine().findIncludingInactive("GameCam")->getComponent<Camera>()->cullingMask, kAfter);
    EXPECT_TRUE(handler().Started);
    EXPECT_EQ(manager().State, GameStates::Start);
}

// With one stop no switching is scheduled and the scene's delay stands; without any the intro reports
// the missing stop, leaves the camera where it is and still ends.
TEST_F(FlowIntro, AnIntroOfOneStopOrNoneEndsAtTheScenesDelay) {
    struct Case {
        std::vector<float> delays;
        float delay;
        const char* followed;
        int errors;
    };
    // A lone stop's own delay, here 9, plays no part: the intro ends after 2.5 s.
    const Case cases[] = {{{9}, 2.5f, "Stop0", 0}, {{}, 1, "none", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delays.size()) + " stops");
        markLog();
        loadFlow(0, 5, [&c](Engine& e, ObjectiveHandler&) { addIntro(e, 0, c.delays, c.delay); });
        EXPECT_FLOAT_EQ(intro(engine()).delay, c.delay);
        EXPECT_EQ(followed(engine()), c.followed);
        EXPECT_TRUE(active("IntroCam"));
        EXPECT_EQ(countLevel(LogLevel::Error), c.errors);
        // The two waits look 0.1 s before and 0.1 s after the expected end.
        seconds(c.delay - 0.1);
        EXPECT_TRUE(active("Intro0"));
        EXPECT_FALSE(handler().Started);
        seconds(0.2);
        EXPECT_FALSE(active("Intro0"));
        EXPECT_TRUE(handler().Started);
        // The index moves on to 1 even when there was no stop to show.
        EXPECT_EQ(intro(engine()).index, 1);
        EXPECT_EQ(logCount(" End it play"), 1);
    }
}

TEST_F(FlowIntro, TheEndSetsUpTheObjectiveThenStartsPlayThenDeactivatesTheIntro) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler&) { addIntro(e, 0, {1, 1}, 1); });
    // Taken before the end, these are the lines of the start. " End it play" is among them, so
    // despite its wording it is written when the intro begins.
    const std::vector<std::string> lines = logTexts();
    markLog();
    seconds(3.1);
    const std::vector<std::string> end = logTexts();
    // Gives a line's position in the log, or the size of the log if the line is absent. The first
    // check therefore compares with the size before the order is tested.
    auto at = [&](const std::string& line) { return std::find(end.begin(), end.end(), line) - end.begin(); };
    ASSERT_LT(at(" Initiate Play= "), static_cast<long>(end.size()));
    EXPECT_LT(at(" Initiate Play= "), at("current level0"));
    EXPECT_LT(at("current level0"), at("start play"));
    EXPECT_FALSE(active("Intro0"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " End it play"), 1);
}

TEST_F(FlowIntro, DontRotateGivesTheCameraEachStopsRotation) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler&) { addIntro(e, 0, {1, 1}, 0, true); });
    // The follow camera turns the camera as well; the stop's rotation is what the switch set.
    EXPECT_EQ(followed(engine()), "Stop0");
    // Called directly instead of waiting for the schedule. The start has used stop 0, so this call
    // takes stop 1, whose yaw is 60.
    intro(engine()).SwitchDummy();
    EXPECT_EQ(followed(engine()), "Stop1");
    EXPECT_NEAR(engine().findIncludingInactive("IntroCam")->yaw(), 60, 1e-3f);
    // Both calls find the index equal to the number of stops, so they must neither move it nor
    // read past the list.
    intro(engine()).SwitchDummy();
    intro(engine()).SwitchDummy();
    EXPECT_EQ(intro(engine()).index, 2) << "no stop left: nothing happens";
}

TEST_F(FlowIntro, TheIntroWaitsWhileTimeIsFrozen) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler&) { addIntro(e, 0, {1}, 1); });
    engine().clock().setTimeScale(0);
    // These frames would add up to 20 s against a delay of 1 s, so an intro running on unscaled
    // time would have ended long before.
    for (int i = 0; i < 200; ++i) engine().frame(0.1);
    EXPECT_TRUE(active("Intro0"));
    EXPECT_FALSE(handler().Started);
    engine().clock().setTimeScale(1);
    seconds(1.1);
    EXPECT_FALSE(active("Intro0"));
    EXPECT_TRUE(handler().Started);
}

// This variant switches the game camera's whole object off and on again, besides changing its
// mask.
TEST_F(FlowIntro, LevelIntroEditSwapsTheCamerasForItsDelay) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler&) {
        IntroCams cams = addCameras(e);
        auto* edit = e.findIncludingInactive("Intro0")->addComponent<LevelIntroEdit>();
        edit->MainCam = cams.game;
        edit->Cam = cams.intro;
        edit->Before = kAfter;
        edit->After = kDuring;
        edit->delay = 2;
        // Both counters start from values other than 0, so reading 0 afterwards shows that the
        // start resets them.
        edit->index = 5;
        edit->Cdelay = 3;
        Object* stop = e.createObject("EditStop");
        edit->CamDummies.push_back({stop, 1});
    });
    auto& edit = *find("Intro0")->getComponent<LevelIntroEdit>();
    EXPECT_FALSE(active("GameCam"));
    EXPECT_TRUE(active("IntroCam"));
    EXPECT_EQ(edit.index, 0);
    EXPECT_EQ(edit.Cdelay, 0);
    EXPECT_TRUE(active("EditStop")) << "the stops are the scene's; the intro does not switch them on";
    EXPECT_EQ(find("GameCam")->getComponent<Camera>()->cullingMask, kDuring);
    seconds(1.9);
    EXPECT_TRUE(active("Intro0"));
    seconds(0.2);
    EXPECT_TRUE(active("GameCam"));
    EXPECT_FALSE(active("IntroCam"));
    EXPECT_FALSE(active("EditStop"));
    EXPECT_FALSE(active("Intro0"));
    EXPECT_EQ(find("GameCam")->getComponent<Camera>()->cullingMask, kAfter);
    EXPECT_TRUE(handler().Started);
    EXPECT_EQ(manager().State, GameStates::Start);
}

}  // namespace
}  // namespace cbtest
