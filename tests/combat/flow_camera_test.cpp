/*
 * Runs camera components in a loaded gameplay scene and compares what they did with values worked
 * out by hand. The tour tests pass addTour() to loadFlow() so that its objects exist before the
 * first frame, then step the engine and read the state back by object name. The follow tests build
 * a camera and target with makeFollow() in a scene that is already loaded and keep the pointers.
 * The last test checks an orbit against its circle.
 */
#include <cmath>

#include "FlowFixture.h"
#include "combat/MovementCamera.h"
#include "combat/camcontroller.h"
#include "missions/SmoothFollow.h"

using namespace cb;

namespace cbtest {
namespace {

using FlowCamera = FlowTest;

// The gameplay scene with a camera tour of `stops` stops.
void addTour(Engine& e, int stops) {
    // The game camera starts inactive, so a later check that it is active proves the handover took
    // place.
    Object* game = e.createObject("GameCam");
    game->setActive(false);
    Object* tourCam = e.createObject("TourCam");
    tourCam->addComponent<SmoothFollow>();
    Object* control = e.createObject("CamControl");
    control->setTag("camcontrol");
    auto* tour = control->addComponent<camcontroller>();
    tour->Maincam = game;
    tour->introcam = tourCam;
    tour->campoint = e.createObject("CamPoint");
    // Stops are numbered from 0 but steps from 1, so step 3 looks at TourStop2.
    for (int i = 0; i < stops; ++i)
        tour->camposition.emplace_back(e.createObject("TourStop" + std::to_string(i)));
}

camcontroller& tour(Engine& e) {
    return *e.findIncludingInactive("CamControl")->getComponent<camcontroller>();
}
// The lookup includes inactive objects because the handover switches TourCam off. An empty target
// reads as "none".
std::string tourTarget(Engine& e) {
    const Object* t = e.findIncludingInactive("TourCam")->getComponent<SmoothFollow>()->target.get();
    return t ? t->name() : "none";
}

TEST_F(FlowCamera, TheTourVisitsEachStopOnALaterFrameAndHandsOverAtStepNPlusOne) {
    for (int stops : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(stops) + " stops");
        // The first step runs when the tour starts, in the scene's first frame.
        loadFlow(0, 5, [stops](Engine& e, ObjectiveHandler&) { addTour(e, stops); });
        // With 3 stops, num reads 1, 2, 3 while the target is TourStop0, 1, 2, and the frame after
        // the third check runs step 4, the handover. With 0 stops the loop is skipped, since the
        // first frame has already handed over.
        for (int step = 1; step <= stops; ++step) {
            EXPECT_EQ(tourTarget(engine()), "TourStop" + std::to_string(step - 1)) << "step " << step;
            EXPECT_FALSE(active("/UICanvas/PlayButton"));
            EXPECT_TRUE(active("TourCam"));
            EXPECT_FALSE(active("GameCam"));
            EXPECT_EQ(engine().clock().timeScale(), 1);
            EXPECT_EQ(tour(engine()).num, step);
            engine().frame(1.0 / 60);
        }
        EXPECT_TRUE(active("GameCam"));
        EXPECT_FALSE(active("TourCam"));
        EXPECT_TRUE(active("/UICanvas/PlayButton"));
        EXPECT_EQ(engine().clock().timeScale(), 0);
        EXPECT_EQ(tour(engine()).num, 0);
        EXPECT_EQ(tour(engine()).currentLevel, 0);
    }
}

TEST_F(FlowCamera, ALaterCallRunsTheWholeTourAgainAndThePlayButtonStartsTheGame) {
    loadFlow(2, 5, [](Engine& e, ObjectiveHandler&) { addTour(e, 2); });
    // Loading ran step 1, so these two frames run step 2 and the handover.
    engine().runFrames(2);
    ASSERT_EQ(engine().clock().timeScale(), 0);
    EXPECT_EQ(tour(engine()).currentLevel, 2);

    manager().StartGame();
    EXPECT_EQ(engine().clock().timeScale(), 1);
    // The handover switched this camera off, so the test turns it on again for the second tour.
    find("TourCam")->setActive(true);
    // The first step runs inside this call: TourStop0 is the target before another frame has
    // passed.
    tour(engine()).swichposition();
    EXPECT_EQ(tourTarget(engine()), "TourStop0");
    EXPECT_FALSE(active("/UICanvas/PlayButton"));
    engine().frame(1.0 / 60);
    EXPECT_EQ(tourTarget(engine()), "TourStop1");
    engine().frame(1.0 / 60);
    EXPECT_TRUE(active("/UICanvas/PlayButton"));
    EXPECT_EQ(engine().clock().timeScale(), 0);
}

TEST_F(FlowCamera, LastCamShowsTheCamPointThroughTheIntroCamera) {
    // With no stops the tour is over after loading and TourCam is off, so only lastcam() can have
    // switched it on below.
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler&) { addTour(e, 0); });
    ASSERT_FALSE(active("TourCam"));
    tour(engine()).lastcam();
    EXPECT_TRUE(active("TourCam"));
    EXPECT_EQ(tourTarget(engine()), "CamPoint");
}

// Keeps the objects by pointer because two of these rigs can share a scene, where their equal
// names would not tell them apart.
struct Follow {
    Object* camera;
    Object* target;
    SmoothFollow* follow;
};

// Leaves the distance, height and damping at their defaults, on which the 10 and 5 expected by the
// tests rest. The camera already starts 10 behind and 5 above the target.
Follow makeFollow(Engine& e, SmoothFollowUpdateMode mode) {
    Object* target = e.createObject("Target");
    Object* camera = e.createObject("Camera");
    camera->setPosition({0, 5, -10});
    auto* follow = camera->addComponent<SmoothFollow>();
    follow->Mode = mode;
    follow->target = target;
    return {camera, target, follow};
}

// The wanted yaw of 350 is 10 degrees to the left of 0. Going the long way would close 5 % of 350
// and give 17.5 instead of 359.5.
TEST_F(FlowCamera, SmoothFollowTakesTheShortWayRound) {
    loadFlow(0, 5, nullptr);
    Follow f = makeFollow(engine(), SmoothFollowUpdateMode::Late);
    f.target->setEulerAngles({0, 350, 0});
    engine().frame(1.0 / 60);
    // 3 per second over a sixtieth of a second closes 5 % of the 10 degrees between 0 and 350.
    EXPECT_NEAR(f.camera->yaw(), 359.5f, 1e-2f);
    const Vec3 p = f.camera->position();
    EXPECT_NEAR(std::hypot(p.x, p.z), 10, 1e-3f);
    EXPECT_GT(p.x, 0) << "behind a target that has turned left a little";
}

TEST_F(FlowCamera, SmoothFollowSettlesBehindItsTargetAndLooksAtTheOffsetPoint) {
    loadFlow(0, 5, nullptr);
    Follow f = makeFollow(engine(), SmoothFollowUpdateMode::Late);
    f.target->setPosition({2, 1, 3});
    f.target->setEulerAngles({0, 90, 0});
    f.follow->offset = {0, 2, 0};
    f.follow->X = 0;
    // At 5 % a frame, 600 frames leave practically nothing of the yaw gap. A target with yaw 90
    // faces +x, so the place behind it is x = 2 - 10.
    engine().runFrames(600);
    const Vec3 p = f.camera->position();
    EXPECT_NEAR(p.x, 2 - 10, 1e-2f);
    EXPECT_NEAR(p.y, 1 + 5, 1e-2f);
    EXPECT_NEAR(p.z, 3, 1e-2f);
    // The camera looks at the target plus the offset, (2, 1, 3) + (0, 2, 0), and not at the
    // target's own position.
    const Vec3 look = (Vec3{2, 3, 3} - p).normalized();
    const Vec3 fwd = f.camera->forward();
    EXPECT_NEAR(fwd.x, look.x, 1e-3f);
    EXPECT_NEAR(fwd.y, look.y, 1e-3f);
    EXPECT_NEAR(fwd.z, look.z, 1e-3f);

    // X turns the wanted yaw; without a target nothing moves.
    f.follow->X = 90;
    engine().runFrames(600);
    // X adds to the target's yaw: 90 + 90 = 180 faces -z, which puts the camera at z = 13.
    // Subtracting it would give -7.
    EXPECT_NEAR(f.camera->position().z, 3 + 10, 1e-2f);
    f.follow->target = nullptr;
    const Vec3 before = f.camera->position();
    // Moving the old target gives a camera that still followed it something to react to.
    f.target->setPosition({50, 0, 0});
    engine().runFrames(10);
    EXPECT_EQ(f.camera->position(), before);
}

TEST_F(FlowCamera, SmoothFollowMovesOnlyAtTheMomentItsModeNames) {
    loadFlow(0, 5, nullptr);
    Follow fixed = makeFollow(engine(), SmoothFollowUpdateMode::Fixed);
    Follow late = makeFollow(engine(), SmoothFollowUpdateMode::Late);
    // Above the cameras, so the damped height keeps changing for a while.
    fixed.target->setPosition({4, 3, 0});
    late.target->setPosition({4, 3, 0});
    int steps = 0, fixedMoves = 0;
    for (int i = 0; i < 12; ++i) {
        // fixedTime changes only in a frame that ran a physics step, which tells the two kinds of
        // frame apart.
        const double fixedTime = engine().time().fixedTime;
        const Vec3 fixedWas = fixed.camera->position(), lateWas = late.camera->position();
        engine().frame(0.005);
        const bool stepped = engine().time().fixedTime != fixedTime;
        steps += stepped;
        fixedMoves += fixed.camera->position() != fixedWas;
        EXPECT_EQ(fixed.camera->position() != fixedWas, stepped) << "frame " << i;
        EXPECT_NE(late.camera->position(), lateWas) << "frame " << i;
    }
    // Twelve frames of 5 ms make 60 ms, about three physics steps of 0.02 s. The bounds make sure
    // that frames with and without a step were both seen.
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 4);
}

TEST_F(FlowCamera, MovementCameraOrbitsThePlaceItsTargetHadWhenItStarted) {
    loadFlow(0, 5, nullptr);
    Object* centre = engine().createObject("Centre");
    centre->setPosition({5, 0, 0});
    Object* cam = engine().createObject("Orbiter");
    cam->setPosition({10, 2, 0});
    auto* orbit = cam->addComponent<MovementCamera>();
    orbit->target = centre;
    orbit->speedMove = 2;
    engine().frame(0.25);  // starts, then a quarter second: 10 degrees
    // Moved after the orbit has started: a camera that read its target's place anew would leave
    // the expected circle.
    centre->setPosition({-30, 0, 9});
    engine().runFrames(15, 0.05);  // 0.75 s more: 40 degrees in all
    const Vec3 p = cam->position();
    const float a = 40 * kDeg2Rad;
    // The radius is the starting distance, 10 - 5 = 5, so 40 degrees lead to about (8.83, 2,
    // -3.21). The height stays as it was.
    EXPECT_NEAR(p.x, 5 + 5 * std::cos(a), 1e-3f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, -5 * std::sin(a), 1e-3f);
    EXPECT_NEAR(cam->yaw(), 40, 1e-2f);
}

}  // namespace
}  // namespace cbtest
