// The world's attackers: a turret that turns toward the player in sight and fires, a tank that drives its
// path, a traffic car that drives its loop and hurts whom it runs into; all stand still while paused.
#include <cmath>

#include "CombatFixture.h"
#include "combat/Tank.h"
#include "combat/TrafficCar.h"
#include "combat/Turret.h"
#include "platform/character/Attacker.h"
#include "platform/character/HitScanGun.h"

using namespace cb;
using namespace cbtest;

namespace {

// A weapon that records what it is asked to fire at.
struct RecordingGun : Weapon {
    int shots = 0;
    Vec3 lastTarget;
    // Returning true reports each request as a shot fired, so shots counts how often the turret
    // asked. lastTarget has meaning once shots is above 0.
    bool fire(const Vec3& target) override {
        ++shots;
        lastTarget = target;
        return true;
    }
};

class AttackersTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        // A static local is initialised once per process, so the type is registered a single time
        // although SetUp() runs before each test.
        static const bool registered = [] {
            registry().add<RecordingGun>("RecordingGun");
            return true;
        }();
        (void)registered;
        fresh();
    }
    // A new scene: ground, and play started.
    void fresh() {
        // The pool is static and outlives a scene, so damage from an earlier test or table row
        // would carry over without this.
        DamageManager::plHP = DamageManager::kPlayerPool;
        loadCombat();
        Object* ground = engine().createObject("Ground");
        // A box 1 high centred at -0.5 has its top at y = 0, the level all positions below are
        // measured from.
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {200, 1, 200};
        manager().StartGame();
    }
    // The mission's player standing at `feet`, solid, with the shared pool.
    Object* player(Vec3 feet) {
        // Reuses the player the controller already holds and adds components to it, so call this
        // once per scene.
        Object* p = controller().Player.get();
        // Half the height of 1.8 is 0.9, so a capsule centred on the object ends 0.08 above the
        // feet and doesn't start inside the ground.
        p->setPosition(feet + Vec3{0, 0.98f, 0});
        auto* cc = p->addComponent<CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        p->addComponent<DamageManager>();
        return p;
    }
    // A turret at the origin whose head turns; its gun sits on the head.
    Turret* turret(Weapon** gunOut = nullptr, bool hitScan = false) {
        Object* base = engine().createObject("Turret");
        base->setTag("turret");
        base->addComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
        base->setPosition({0, 0.75f, 0});
        Object* head = engine().createObject("Head", base);
        head->setLocalPosition({0, 1, 0});
        // As a child of the head, the gun swings round with it, so turning the head is what aims.
        Object* gunObject = engine().createObject("Gun", head);
        gunObject->setLocalPosition({0, 0, 1});
        Weapon* gun = nullptr;
        if (hitScan) {
            auto* h = gunObject->addComponent<HitScanGun>();
            // No spread makes each shot repeatable, and the high rate leaves the pace to the
            // turret's fireInterval.
            h->spread = 0;
            h->fireRate = 100;
            auto* a = gunObject->addComponent<Attacker>();
            a->amount = 50;
            a->tags = {"Player"};
            gun = h;
        } else {
            gun = gunObject->addComponent<RecordingGun>();
        }
        auto* t = base->addComponent<Turret>();
        t->head = head;
        t->weapon = gun;
        t->fireInterval = 1;
        // At 180 degrees a second, a player on the x axis, 90 degrees off, is faced after half a
        // second. The shot counts below rest on this.
        t->turnSpeed = 180;
        if (gunOut) *gunOut = gun;
        return t;
    }
    static float yawOf(const Object& o) { return o.eulerAngles().y; }
};

}  // namespace

TEST_F(AttackersTest, ATurretTurnsTowardThePlayerInRangeAndSightAndFires) {
    struct Case {
        const char* what;
        Vec3 playerFeet;
        bool wall, paused, dead;
        bool engages;
    };
    // Each later row changes one condition of the first, so a failure points at that condition.
    const Case cases[] = {
        {"in range and sight", {20, 0, 0}, false, false, false, true},
        {"behind a wall", {20, 0, 0}, true, false, false, false},
        {"out of range", {40, 0, 0}, false, false, false, false},
        {"while paused", {20, 0, 0}, false, true, false, false},
        {"dead", {20, 0, 0}, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Object* p = player(c.playerFeet);
        // The wall is 6 high and 6 wide and stands at x = 10, halfway along the line to the player
        // at x = 20.
        if (c.wall) engine().createObject("Wall")->addComponent<BoxCollider>()->size = {1, 6, 6};
        if (c.wall) engine().find("Wall")->setPosition({10, 3, 0});
        Weapon* gun = nullptr;
        Turret* t = turret(&gun);
        if (c.paused) manager().OnTapPause();
        // Puts the clock back to normal speed, so that standing still must come from the paused
        // state and not from stopped time.
        if (c.paused) engine().clock().setTimeScale(1);
        if (c.dead) p->getComponent<CharacterMotor>()->isAlive = false;
        // Half a second of turning, then shots at about 0.5, 1.5, 2.5 and 3.5 s make four. The
        // fifth would come at 4.5 s.
        seconds(3.7);
        // The cast holds because turret() was called without hitScan and so attached a
        // RecordingGun.
        auto* rec = static_cast<RecordingGun*>(gun);
        EXPECT_EQ(t->engaged(), c.engages);
        EXPECT_NEAR(yawOf(*t->head), c.engages ? 90 : 0, 0.5f);
        // One shot as soon as it points at him (half a second of turning), then one a second.
        EXPECT_EQ(rec->shots, c.engages ? 4 : 0);
        if (c.engages) {
            EXPECT_LT(distance(rec->lastTarget, p->position()), 1e-3f) << "at the middle of him";
        }
    }
}

TEST_F(AttackersTest, ATurretsShotsDeliverApplyDamageToThePlayer) {
    Object* p = player({15, 0, 0});
    turret(nullptr, true);
    // One frame lets the components start before the pool is read. The turret still has most of
    // its half-second turn ahead, so no shot is lost from the count.
    engine().frame(1.0 / 60);
    const std::int32_t before = DamageManager::plHP;
    // Shots fall at about 0.5, 1.5 and 2.5 s, so the window ends after the third and well before
    // the fourth.
    seconds(2.6);
    EXPECT_EQ(before - DamageManager::plHP, 3 * 50) << "three shots, 50 each";
    EXPECT_TRUE(p->activeInHierarchy());
}

TEST_F(AttackersTest, ATankDrivesItsPathThereAndBackAndStandsStillWhilePaused) {
    Object* a = engine().createObject("A");
    Object* b = engine().createObject("B");
    Object* c = engine().createObject("C");
    a->setPosition({0, 0, 0});
    b->setPosition({0, 0, 10});
    c->setPosition({10, 0, 10});
    Object* hull = engine().createObject("Tank");
    hull->setTag("tank");
    auto* tank = hull->addComponent<Tank>();
    tank->path = {a, b, c};
    tank->speed = 5;
    tank->turnSpeed = 180;
    std::vector<int> headings;
    // A leg of 10 units takes 2 s at speed 5. Four legs are 8 s, and the turns between them, 90,
    // 180 and 90 degrees, add up to 2 s, so 12 s reach the fifth heading.
    for (int i = 0; i < 60 * 12; ++i) {
        engine().frame(1.0 / 60);
        // Records a heading when it changes, so the list is the order of waypoints and not one
        // entry per frame. The tank starts on A, hence the first entry is 1.
        if (headings.empty() || headings.back() != tank->heading()) headings.push_back(tank->heading());
    }
    // Must stop the test here, because begin() + 5 would run past the end of a shorter list.
    ASSERT_GE(headings.size(), 5u);
    EXPECT_EQ(std::vector<int>(headings.begin(), headings.begin() + 5), (std::vector<int>{1, 2, 1, 0, 1}))
        << "from A out to B and C, and back";

    manager().OnTapPause();
    engine().clock().setTimeScale(1);
    const Vec3 at = hull->position();
    seconds(1);
    EXPECT_EQ(hull->position(), at);
    manager().OnTapResume();
    seconds(0.5);
    // Half a second at speed 5 covers up to 2.5 units. Asking for 1 leaves room for a turn.
    EXPECT_GT(distance(hull->position(), at), 1.0f);
}

TEST_F(AttackersTest, ATrafficCarDrivesItsLoopAndHurtsWhomItRunsInto) {
    std::vector<Ref<Object>> loop;
    const Vec3 corners[] = {{30, 0, 0}, {30, 0, 30}, {0, 0, 30}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        Object* w = engine().createObject("Corner" + std::to_string(i));
        w->setPosition(corners[i]);
        loop.emplace_back(w);
    }
    auto car = [&](const std::string& name, Vec3 at) {
        Object* o = engine().createObject(name);
        o->setTag("TrafficCar");
        o->setPosition(at);
        o->addComponent<BoxCollider>()->size = {1.8f, 1.2f, 4};
        auto* body = o->addComponent<Rigidbody>();
        body->mass = 1200;
        // Keeps collisions and gravity from tipping or spinning the body, so its direction comes
        // from the driver.
        body->freezeRotation = true;
        auto* driver = o->addComponent<TrafficCar>();
        driver->path = loop;
        driver->speed = 10;
        driver->turnSpeed = 120;
        return driver;
    };
    TrafficCar* lapper = car("Lapper", {0, 0.7f, 0});
    std::vector<int> headings;
    // Four sides of 30 units at speed 10 take 12 s, and the 90 degree turns at 120 degrees a
    // second take 0.75 s each, so 15 s suffice to come round to corner 0 again.
    for (int i = 0; i < 60 * 15; ++i) {
        engine().frame(1.0 / 60);
        if (headings.empty() || headings.back() != lapper->heading()) headings.push_back(lapper->heading());
    }
    ASSERT_GE(headings.size(), 5u);
    EXPECT_EQ(std::vector<int>(headings.begin(), headings.begin() + 5), (std::vector<int>{0, 1, 2, 3, 0}));
    // Clears the road, since the second car starts at the same spot and would otherwise collide
    // with the first.
    engine().destroyImmediate(lapper->owner());

    // A second car with an attacker on it, and the player standing on its road.
    player({15, 0, 0});
    TrafficCar* rammer = car("Rammer", {0, 0.7f, 0});
    auto* attacker = rammer->owner()->addComponent<Attacker>();
    attacker->amount = 150;
    // Damage is to come from touching the player, so contact is switched on and the hit path off.
    attacker->onContact = true;
    attacker->onHit = false;
    // Faces the car along +x, straight at corner 0 and the player at x = 15, so no time goes into
    // a first turn.
    rammer->object().setRotation(Quat::euler(0, 90, 0));
    seconds(3);
    // The car's front starts at x = 2 and meets the player after about 1.3 s at full speed. The
    // remaining time checks that lasting contact costs 150 once and not again each frame.
    EXPECT_EQ(DamageManager::plHP, DamageManager::kPlayerPool - 150);
}
