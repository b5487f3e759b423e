// The two lift graphs in a physics world: the rider's trigger events pick the zone, keys in the frame of
// a while-inside event start the rides, and the frame steps carry the car.
#include <gmock/gmock.h>

#include "GraphFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

constexpr float kTol = 1e-3f;

MATCHER_P2(At, where, tol, "") {
    return distance(arg, where) <= tol;
}

class Lifts : public GraphTest {
  public:
    // The rider steps into a zone and stands there for a few steps.
    void standIn(Object* zone) {
        player->setPosition(inside(zone));
        steps(3);
    }
    float carY() const { return tower_.car->position().y; }

    Object* player = nullptr;
    Tower tower_;
};

}  // namespace

// Each ride zone takes its own keys: the lowest only TOP, the top only BOTTOM, a middle one both. The car
// goes from where it is, on a straight line at constant speed, to 3.2 above or below the zone in 2 s.
TEST_F(Lifts, RideZonesSendTheCarUpOrDownByTheirKeys) {
    struct Case {
        int floor;  // of a three-floor tower: 0 detect_lift_1st, 1 detect_lift_middle, 2 detect_lift_last
        Key key;
        bool moves;
        float endY;
    } cases[] = {
        {0, Key::PageUp, true, 3.2f},   {0, Key::PageDown, false, 0}, {1, Key::PageUp, true, 6.4f},
        {1, Key::PageDown, true, 0.0f}, {2, Key::PageUp, false, 0},   {2, Key::PageDown, true, 3.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " key " << keyName(c.key));
        SetUp();
        player = rider();
        liftGraph();
        tower_ = tower(3);
        tower_.car->setPosition({0, 10, 0});  // parked off every floor, so each ride shows
        standIn(tower_.ride[c.floor]);
        engine->input().press(c.key);
        seconds(1);
        if (!c.moves) {
            seconds(2);
            EXPECT_FLOAT_EQ(carY(), 10);
            TearDown();
            continue;
        }
        EXPECT_NEAR(carY(), (10 + c.endY) / 2, 0.05f) << "halfway after one second";
        // Leaving the zone does not stop the trip.
        player->setPosition(away());
        seconds(1.1);
        EXPECT_THAT(tower_.car->position(), At(Vec3{0, c.endY, 0}, kTol));
        TearDown();
    }
}

// The key test runs inside the while-inside event, once per physics step, against the keys of the frame:
// a press in a frame without a physics step is never seen, and a held key starts one ride, not one a frame.
TEST_F(Lifts, APressCountsOnlyInTheFrameOfThePressAndOnlyWithAPhysicsStep) {
    player = rider();
    auto* graph = liftGraph();
    tower_ = tower(3);
    standIn(tower_.ride[0]);

    engine->input().press(Key::PageUp);
    engine->frame(0.005);  // the key is down, but no physics step runs in this frame
    seconds(1);
    EXPECT_FLOAT_EQ(carY(), 0);
    EXPECT_FALSE(graph->ExposedVariables->move_28.running());

    engine->input().keyEvent(Key::PageUp, true);
    seconds(1.5);  // held all the while
    EXPECT_NEAR(carY(), 2.4f, 0.05f) << "one ride started at the press, 1.5 s of 2 ago";
    seconds(1);
    EXPECT_NEAR(carY(), 3.2f, kTol);
}

// A second press restarts that move from where the car is, with the full 2 s, towards the end the zone
// of the new press gives.
TEST_F(Lifts, ASecondPressRestartsTheRideFromTheCarsPlace) {
    player = rider();
    liftGraph();
    tower_ = tower(4, 1);  // floors 1 and 2 are middle floors
    standIn(tower_.ride[1]);
    engine->input().press(Key::PageUp);
    seconds(1);
    ASSERT_NEAR(carY(), 4.8f, 0.05f);

    standIn(tower_.ride[2]);  // three more steps of the first ride on the way
    const float from = carY();
    engine->input().press(Key::PageUp);
    seconds(1);
    EXPECT_NEAR(carY(), (from + 9.6f) / 2, 0.05f);
    seconds(1.1);
    EXPECT_NEAR(carY(), 9.6f, kTol) << "3.2 above the second zone, not the first";
}

// Both keys in one frame in a middle zone start both rides (down first); the frame step moves node 7
// (up) before node 21 (down), so the down ride has the last word in every frame.
TEST_F(Lifts, BothKeysAtOnceInAMiddleZoneEndBelowTheZone) {
    player = rider();
    liftGraph();
    tower_ = tower(3, 1);
    standIn(tower_.ride[1]);
    engine->input().press(Key::PageDown);
    engine->input().press(Key::PageUp);
    seconds(1);
    EXPECT_NEAR(carY(), 1.6f, 0.05f);
    seconds(1.1);
    EXPECT_NEAR(carY(), 0, kTol);
}

// A call zone puts the car at the zone at once, wherever it is; during a ride the next frame step puts it
// back on the ride's path.
TEST_F(Lifts, ACallZoneFetchesTheCarAndARunningRideTakesItBack) {
    player = rider();
    liftGraph();
    tower_ = tower(3);
    tower_.car->setPosition({0, 7, 0});
    standIn(tower_.call[1]);
    EXPECT_THAT(tower_.car->position(), At(tower_.call[1]->position(), kTol));

    standIn(tower_.ride[1]);
    engine->input().press(Key::PageUp);
    seconds(1);  // halfway from 3.2 to 6.4
    ASSERT_NEAR(carY(), 4.8f, 0.05f);
    player->setPosition(inside(tower_.call[0]));
    world->fixedStep(0.02f);  // the physics step alone: the enter event has run, the frame step not yet
    EXPECT_THAT(tower_.car->position(), At(tower_.call[0]->position(), kTol));
    engine->frame(0.02);
    EXPECT_NEAR(carY(), 4.8f, 0.1f) << "back on its path";
    seconds(1.1);
    EXPECT_NEAR(carY(), 6.4f, kTol);
}

// Standing in a call zone and a ride zone at once: the call comes with the enter event of one, the ride
// keys with the while-inside events of the other.
TEST_F(Lifts, OverlappingCallAndRideZonesEachAct) {
    player = rider();
    liftGraph();
    tower_ = tower(3);
    tower_.car->setPosition({0, 9, 0});
    zone("detect_floor", tower_.floors[1], tower_.floors[1]->position(), {0, 1, 0});  // over the ride zone
    standIn(tower_.ride[1]);
    EXPECT_NEAR(carY(), 3.2f, kTol);
    engine->input().press(Key::PageUp);
    seconds(2.1);
    EXPECT_NEAR(carY(), 6.4f, kTol);
}

// lift_module: call zones fetch the car; the primary pointer button in a ride zone sends it to 3.2 above
// the lift root (level 1) or back to the root (level 2). Other keys do nothing.
TEST_F(Lifts, TheTwoLevelLiftCallsAndRidesWithThePointerButton) {
    struct Case {
        const char* zone;
        Key key;
        Vec3 end;  // from the root
    } cases[] = {
        {"detect_01", Key::None, {0, 0, 0}},           {"detect_02", Key::None, {0, 3.2f, 0}},
        {"detect_lift_01", Key::Mouse0, {0, 3.2f, 0}}, {"detect_lift_02", Key::Mouse0, {0, 0, 0}},
        {"detect_lift_01", Key::Space, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        SetUp();
        player = rider();
        moduleGraph();
        Module m = module();
        const Vec3 parked = m.root->position() + Vec3{5, 5, 5};
        m.car->setPosition(parked);
        Object* z = c.zone == std::string("detect_01")        ? m.call1
                    : c.zone == std::string("detect_02")      ? m.call2
                    : c.zone == std::string("detect_lift_01") ? m.ride1
                                                              : m.ride2;
        player->setPosition(inside(z));
        steps(3);
        if (c.key != Key::None) {
            engine->input().press(c.key);
            seconds(1);
            if (c.key == Key::Mouse0) {
                EXPECT_THAT(m.car->position(), At((parked + m.root->position() + c.end) * 0.5f, 0.05f));
            }
            seconds(1.1);
        }
        // A call puts the car on the zone itself, which is where the zone's level is.
        const Vec3 end = c.key == Key::None ? z->position() : m.root->position() + c.end;
        EXPECT_THAT(m.car->position(), At(end, kTol));
        TearDown();
    }
}

// Scenes the lifts were not made for: nothing moves, nothing fails, and the graph's own warnings tell.
TEST_F(Lifts, ScenesWithoutWhatTheLiftNeedsDoNothing) {
    struct Case {
        const char* what;
        int warnings;  // at least
    } cases[] = {
        {"no First Person Controller", 0},
        {"no ride zone of that name at start", 1},
        {"a lift root without lift_active", 0},
        {"a call zone without a parent", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string what = c.what;
        player = rider();
        if (what == "no First Person Controller") player->setName("Somebody");
        liftGraph();
        tower_ = tower(3);
        const Vec3 parked{0, 9, 0};
        tower_.car->setPosition(parked);
        Object* z = tower_.ride[1];
        if (what == "no ride zone of that name at start") {
            tower_.ride[1]->setActive(false);  // the only middle zone: node 6 has no reference object
            engine->frame(0.02);
            tower_.ride[1]->setActive(true);
        }
        if (what == "a lift root without lift_active") tower_.car->setName("car");
        if (what == "a call zone without a parent") z = zone("detect_floor", nullptr, {30, 0, 0}, {0, 1, 3});
        markLog();
        player->setPosition(inside(z));
        steps(3);
        engine->input().press(Key::PageUp);
        engine->input().press(Key::PageDown);
        seconds(2.1);
        EXPECT_THAT(tower_.car->position(), At(parked, kTol));
        EXPECT_GE(logged(LogLevel::Warning), c.warnings);
        if (what == "no First Person Controller") {
            EXPECT_FALSE(player->getComponent<TriggerEvents>());
        }
        for (const std::string& line : lines(LogLevel::Warning))
            EXPECT_THAT(line, testing::StartsWith("[visualscript] "));
        TearDown();
    }
}
