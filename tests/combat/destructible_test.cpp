// The destructible-target handler: explosions, sounds, deactivations and progress of show_damgaecar, the
// burst of a traffic car, and the ammunition refill of the second mission.
#include <algorithm>

#include "CombatFixture.h"
#include "combat/bulletsManager.h"
#include "platform/physics/SphereCollider.h"

using namespace cb;
using namespace cbtest;

namespace {

// Exercises RocketColisionChecker in two ways: by passing it a destroyed object through
// show_damgaecar, and by letting its own object fall on a traffic car. In the first, the object's
// tag and its place in the handler's lists decide how many explosions, deactivations and steps of
// progress follow. In the second, the car is replaced by loose parts that are removed after 3 s. A
// last test checks the static ammunition counters against the mission index. All of them start in
// the second of five plain missions, so index 1 is the current entry of Mission_OBJ.
class DestructibleTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        loadCombat(1, 5, [](Engine&, ObjectiveHandler& h) {
            for (int m = 0; m < 5; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m), 4));
        });
        startObjectives();
    }
    Object* thing(const std::string& name, const std::string& tag, Vec3 at = {}) {
        Object* o = engine().createObject(name);
        o->setTag(tag);
        o->setPosition(at);
        return o;
    }
    // Explosions already marked for destruction are left out. The places come in the order of the
    // engine's object list, which the check on the first explosion depends on.
    std::vector<Vec3> explosionPlaces() {
        std::vector<Vec3> out;
        for (Object* o : engine().objects())
            if (o->name() == "Explosion(Clone)" && !o->destroying()) out.push_back(o->position());
        return out;
    }
};

}  // namespace

// A mission target sets off one explosion for itself and one for the current entry of Mission_OBJ.
// An explosive sets off one for itself and one for each index where it is listed and
// Assosiated_Obj has an entry. Other tags get just their own, even when listed.
TEST_F(DestructibleTest, WhatADestructionBlowsUpAndReports) {
    struct Case {
        const char* what;
        const char* tag;
        // Which of the scene's lists name the object: the current mission's Mission_OBJ entry, Explosives
        // entries (by index, with an Assosiated_Obj entry each, "x" for none).
        bool ownMissionEntry;
        std::vector<int> explosiveAt;
        int missionObjLength;  // entries of Mission_OBJ (the current mission is 1)
        int associatedLength;  // entries of Assosiated_Obj, parallel to an Explosives list of 3
        int explosionsExpected;
        std::vector<int> associatedGone;
        int progress;
        const char* line;  // logged once per extra removal
    };
    // Some counts worked out: a target that is its own entry still gives 2 explosions. An
    // explosive at 0 and 2 gives 1 + 2 = 3, but with Assosiated_Obj cut to 2 entries index 2 has
    // no partner, which leaves 1 + 1 = 2 and a warning.
    const Case cases[] = {
        {"a mission target that is its own entry",
         "MissionObj",
         true,
         {},
         3,
         3,
         2,
         {},
         1,
         "Mission OBj Destroyed "},
        {"a mission target not in the list",
         "MissionObj",
         false,
         {},
         3,
         3,
         2,
         {},
         1,
         "Mission OBj Destroyed "},
        {"a mission target with no entry for the mission",
         "MissionObj",
         false,
         {},
         1,
         3,
         1,
         {},
         1,
         "Mission OBj Destroyed "},
        {"an explosive listed twice", "explosive", false, {0, 2}, 3, 3, 3, {0, 2}, 0, "Obj Destroyed"},
        {"an explosive listed once", "explosive", false, {1}, 3, 3, 2, {1}, 0, "Obj Destroyed"},
        {"an explosive not listed", "explosive", false, {}, 3, 3, 1, {}, 0, nullptr},
        {"an explosive past the end of Assosiated_Obj",
         "explosive",
         false,
         {0, 2},
         3,
         2,
         2,
         {0},
         0,
         "Obj Destroyed"},
        {"a vehicle", "tank", false, {0}, 3, 3, 1, {}, 0, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RocketColisionChecker& h = handlerOn("controls");
        Object* obj = thing("Target" + std::to_string(n), c.tag, {1, 0, 2});
        h.Mission_OBJ.clear();
        for (int i = 0; i < c.missionObjLength; ++i)
            h.Mission_OBJ.emplace_back(thing("MissionTarget" + std::to_string(n) + "-" + std::to_string(i),
                                             "MissionObj", {10.0f * i, 0, 5}));
        // Entry 1 belongs to the current mission, so here the destroyed object and the mission's
        // target are the same object.
        if (c.ownMissionEntry) h.Mission_OBJ[1] = obj;
        h.Explosives.clear();
        h.Assosiated_Obj.clear();
        for (int i = 0; i < 3; ++i) {
            // The object takes the listed places and the other places get fillers, so Explosives
            // has 3 entries in each case and the indexes keep their meaning.
            const bool listed =
                std::find(c.explosiveAt.begin(), c.explosiveAt.end(), i) != c.explosiveAt.end();
            h.Explosives.emplace_back(listed ? obj
                                             : thing("OtherExplosive" + std::to_string(i), "explosive"));
            // Stopping early leaves Assosiated_Obj shorter than Explosives, which is what the case
            // with an entry past the end needs.
            if (i < c.associatedLength)
                h.Assosiated_Obj.emplace_back(thing("Along" + std::to_string(n) + "-" + std::to_string(i),
                                                    "Untagged", {0, 0, 20.0f + i}));
        }
        ++n;
        // The loop runs over a copy because destroying an object changes the engine's own list.
        // The scene is not reloaded between cases, so old explosions would be counted again.
        for (Object* o : std::vector<Object*>(engine().objects())) {
            if (o->name() == "Explosion(Clone)") engine().destroyImmediate(o);
        }
        // Progress adds up over the cases, so each one is judged by the difference.
        const std::int32_t before = handler().Progress;
        markLog();
        markSounds();

        h.show_damgaecar(obj);
        EXPECT_FALSE(obj->activeSelf());
        EXPECT_EQ(obj->tag(), c.tag);
        const std::vector<Vec3> places = explosionPlaces();
        // An assertion and not an expectation, because places.front() below needs at least one
        // element.
        ASSERT_EQ(static_cast<int>(places.size()), c.explosionsExpected);
        EXPECT_EQ(places.front(), Vec3(1, 0, 2)) << "the first at the object itself";
        EXPECT_EQ(soundsOf("boom"), c.explosionsExpected);
        EXPECT_EQ(handler().Progress - before, c.progress);
        if (std::string(c.tag) == "MissionObj" && c.missionObjLength > 1) {
            EXPECT_FALSE(h.Mission_OBJ[1]->activeSelf()) << "the current mission's target goes too";
        }
        // Entry 0 belongs to another mission and has to survive whichever object was destroyed.
        if (c.missionObjLength > 1) {
            EXPECT_TRUE(h.Mission_OBJ[0]->activeSelf());
        }
        for (int i = 0; i < c.associatedLength; ++i) {
            const bool gone =
                std::find(c.associatedGone.begin(), c.associatedGone.end(), i) != c.associatedGone.end();
            EXPECT_EQ(h.Assosiated_Obj[static_cast<std::size_t>(i)]->activeSelf(), !gone) << "entry " << i;
        }
        if (c.line) {
            // A mission target logs its line once even when the list has no entry for the mission.
            // An explosive logs one line for each associated object removed.
            const int extra =
                std::string(c.tag) == "MissionObj" ? 1 : static_cast<int>(c.associatedGone.size());
            EXPECT_EQ(logCount(c.line), extra);
        }
        // A list too short for what it should name is said once and skipped.
        bool shortList = std::string(c.tag) == "MissionObj" && c.missionObjLength <= 1;
        if (std::string(c.tag) == "explosive")
            for (int i : c.explosiveAt) shortList = shortList || i >= c.associatedLength;
        // Mission_OBJ is too short when it has no index 1, Assosiated_Obj when a listed index lies
        // at or past its end. Either gives a single warning.
        EXPECT_EQ(countLevel(LogLevel::Warning), shortList ? 1 : 0);
    }
}

TEST_F(DestructibleTest, ATrafficCarThatTheHandlerRunsIntoBurstsIntoPartsThatGoAfter3s) {
    RocketColisionChecker& h = handlerOn("controls");
    // The car's parts: a body with a roof and a wheel, and a spare kept inactive.
    auto parts = std::make_shared<CodeTemplate>([](Engine& e, Object* parent) {
        Object* root = e.createObject("CarBody", parent);
        e.createObject("Roof", root);
        Object* wheel = e.createObject("Wheel", root);
        wheel->setLocalPosition({1, -0.5f, 1});
        // The inactive part checks that only active parts are cut loose; this one has to stay
        // under the body.
        e.createObject("Spare", root)->setActive(false);
        return root;
    });
    parts->name = "DummyCar";
    h.dummyCar.name = "DummyCar";
    h.dummyCar.tpl = parts;

    engine().createObject("Ground")->addComponent<BoxCollider>()->size = {100, 1, 100};
    // The box is 1 high and centred at -0.5, so its top is at height 0. The car and the crate,
    // both 1.5 high and centred at 0.75, stand exactly on it.
    engine().findIncludingInactive("Ground")->setPosition({0, -0.5f, 0});
    Object* car = thing("Car", "TrafficCar", {0, 0.75f, 10});
    // The turn makes the later check on the wheel's place meaningful, since a part that lost the
    // car's rotation would end up elsewhere.
    car->setRotation(Quat::euler(0, 30, 0));
    car->addComponent<BoxCollider>()->size = {2, 1.5f, 4};
    Object* crate = thing("Crate", "Untagged", {6, 0.75f, 10});
    crate->addComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};

    // The handler's object is a heavy ball: first it rolls off a crate, then it lands on the car.
    Object* ball = h.owner();
    ball->setPosition({6, 3, 10});
    ball->addComponent<SphereCollider>()->radius = 0.4f;
    // Only the ball gets a body before the burst, so it is the ball that moves and runs into the
    // others.
    ball->addComponent<Rigidbody>();
    seconds(1);
    EXPECT_TRUE(crate->activeSelf()) << "anything but a traffic car is left alone";
    EXPECT_EQ(explosions(), 0);
    ball->setPosition({0, 3, 10});
    // Speed left from the fall onto the crate is cleared, so the ball drops straight onto the car.
    ball->getComponent<Rigidbody>()->velocity = {};
    markSounds();
    // The loop gives the ball up to 2 s and stops in the frame the car bursts, so the parts are
    // examined before they have flown off.
    for (int i = 0; i < 120 && car->activeSelf(); ++i) engine().frame(1.0 / 60);
    ASSERT_FALSE(car->activeSelf());
    EXPECT_EQ(explosionPlaces(), std::vector<Vec3>{car->position()});
    EXPECT_TRUE(sounds().empty()) << "no explosion sound for a car";

    std::vector<Object*> pieces;
    for (const char* name : {"CarBody(Clone)", "Roof", "Wheel"}) {
        // Only the root of the copy gets the (Clone) suffix; its children keep the names from the
        // template.
        Object* p = engine().find(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->parent(), nullptr) << name << " flies free";
        pieces.push_back(p);
    }
    // The wheel's offset in the template is taken through the car's position and its 30 degree
    // turn, which gives the place it must keep after it is detached.
    EXPECT_LT(distance(engine().find("Wheel")->position(), car->transformPoint({1, -0.5f, 1})), 1e-4f)
        << "in its world place";
    EXPECT_EQ(distance(pieces[0]->position(), car->position()), 0);
    EXPECT_EQ(engine().findIncludingInactive("Spare")->parent(), pieces[0]) << "inactive parts stay on";
    // The impulse shows in the velocity only once physics has stepped, so one frame runs before
    // the bodies are read.
    engine().frame(1.0 / 60);
    for (Object* p : pieces) {
        SCOPED_TRACE(p->name());
        auto* body = p->getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        // One impulse on a body of mass 1: its velocity, less a step or two of gravity.
        const Vec3 v = body->velocity;
        // The sideways parts may point either way, up to 10. The upward part starts at 0 or more,
        // and the small negative limit leaves room for gravity.
        EXPECT_LE(std::fabs(v.x), 10.0f);
        EXPECT_LE(std::fabs(v.z), 10.0f);
        EXPECT_GE(v.y, -0.5f);
        EXPECT_LE(v.y, 10.0f);
        // The limits above would also accept a body at rest, so this makes sure that an impulse
        // was given.
        EXPECT_GT(v.lengthSquared(), 0.1f);
    }
    // With the frame above this is about 2.82 s after the burst, and the next wait brings it to
    // about 3.12 s, on either side of the 3 s.
    seconds(2.8);
    for (const char* name : {"CarBody(Clone)", "Roof", "Wheel"})
        EXPECT_NE(engine().find(name), nullptr) << name;
    seconds(0.3);
    // Inactive objects are searched too, so parts that were merely switched off would fail here.
    // Spare goes along with the body it is still attached to.
    for (const char* name : {"CarBody(Clone)", "Roof", "Wheel", "Spare"})
        EXPECT_EQ(engine().findIncludingInactive(name), nullptr) << name;
    EXPECT_EQ(handler().Progress, 0) << "no progress for a car";
}

TEST_F(DestructibleTest, TheSecondMissionRefillsTheCounters) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        // The counters are static and keep the refill of the previous pass, so each pass puts them
        // back to 3, a value that differs from the refill's 10.
        bulletsManager::Count1 = bulletsManager::Count2 = bulletsManager::Count3 = 3;
        // The index is set before the component exists, so its first frame already finds the right
        // mission.
        GlobalScripts::CurrLevelIndex = level;
        engine().createObject("Bullets")->addComponent<bulletsManager>();
        engine().frame(1.0 / 60);
        // Index 1 is the second mission; the ones on either side must leave the counters at 3.
        const int want = level == 1 ? 10 : 3;
        EXPECT_EQ(bulletsManager::Count1, want);
        EXPECT_EQ(bulletsManager::Count2, want);
        EXPECT_EQ(bulletsManager::Count3, want);
    }
}
