/*
 * Arms guns, a rocket and falling boxes with Attacker components and checks which victims receive
 * their amounts. A victim's HitLog keeps two records, the damage amounts delivered by attackers
 * and the hits reported by the weapon itself, so a test can tell a victim that was missed from one
 * that was hit but spared. The same component is tried through three routes: a shot, a blast and
 * physical contact. Comparing whole lists of amounts also catches a delivery made twice.
 */
#include "platform/character/Attacker.h"

#include <functional>

#include "ArmsFixture.h"
#include "platform/character/Rocket.h"
#include "platform/physics/Rigidbody.h"

namespace cbtest {
namespace {

class Attackers : public ArmsTest {};

TEST_F(Attackers, DeliverTheirAmountsOnlyToWhatTheirFieldsName) {
    struct Case {
        const char* name;
        std::function<void(cb::Object& gun)> arm;
        std::string victimTag;
        int victimLayer;
        std::vector<int> expected;
    };
    // Returns the new component so that a case can go on to narrow its layers or turn off onHit;
    // with no tags given it applies to any tag.
    auto attacker = [](cb::Object& o, int amount, std::vector<std::string> tags = {}) {
        auto* a = o.addComponent<cb::Attacker>();
        a->amount = amount;
        a->tags = std::move(tags);
        return a;
    };
    const Case cases[] = {
        {"any tag", [&](cb::Object& g) { attacker(g, 20); }, "Untagged", 0, {20}},
        {"the tag it names", [&](cb::Object& g) { attacker(g, 20, {"enemy"}); }, "enemy", 0, {20}},
        {"not another tag", [&](cb::Object& g) { attacker(g, 20, {"enemy"}); }, "Player", 0, {}},
        {"not outside its layers",
         [&](cb::Object& g) { attacker(g, 20)->layers = cb::LayerMask::only(8); },
         "Untagged",
         0,
         {}},
        {"inside its layers",
         [&](cb::Object& g) { attacker(g, 20)->layers = cb::LayerMask::only(8); },
         "Untagged",
         8,
         {20}},
        {"not on hit when told so", [&](cb::Object& g) { attacker(g, 20)->onHit = false; }, "enemy", 0, {}},
        {"each attacker its own tag, tank",
         [&](cb::Object& g) {
             // Both attackers sit on one gun, and a shot offers the victim to each of them. The
             // tank must end with {100}, not {100, 40}.
             attacker(g, 100, {"tank"});
             attacker(g, 40, {"enemy", "turret"});
         },
         "tank",
         0,
         {100}},
        {"each attacker its own tag, turret",
         [&](cb::Object& g) {
             attacker(g, 100, {"tank"});
             attacker(g, 40, {"enemy", "turret"});
         },
         "turret",
         0,
         {40}},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitLog* victim = target("Victim", {x, 1, 5});
        victim->object().setTag(c.victimTag);
        victim->object().setLayer(c.victimLayer);
        cb::HitScanGun* g = gun(nullptr, {x, 1, 0});
        // The attackers are added after the gun is built and before it fires, so each case starts
        // from a gun without any.
        c.arm(g->object());
        ASSERT_TRUE(g->fire({x, 1, 10}));
        EXPECT_EQ(victim->damage, c.expected);
        EXPECT_EQ(victim->hits.size(), 1u);  // the hit record arrives whatever the attackers do
        // Earlier victims stay in the scene, so the next pair stands 3 m to the side, where its
        // shot along +z cannot meet them.
        x += 3;
    }
}

TEST_F(Attackers, TheNearestAnsweringParentOfWhatWasHitTakesTheDamage) {
    // The receiver sits on the parent and the shot strikes the child's collider, so the damage has
    // to climb one level to be recorded.
    cb::Object* tank = make("Tank", {0, 0, 5});
    tank->setTag("tank");
    HitLog* manager = tank->addComponent<HitLog>();
    box("Turret", {0, 1, 5}, {1, 1, 1}, false, tank);  // the collider is on a part without a receiver
    cb::HitScanGun* g = gun(nullptr, {0, 1, 0});
    g->object().addComponent<cb::Attacker>()->amount = 50;
    ASSERT_TRUE(g->fire({0, 1, 10}));
    EXPECT_EQ(manager->damage, std::vector<int>{50});
}

TEST_F(Attackers, ARocketsBlastDeliversToEveryNamedVictimOnce) {
    HitLog* tank = target("Tank", {1, 1, 0});
    tank->object().setTag("tank");
    HitLog* soldier = target("Soldier", {-1, 1, 0});
    soldier->object().setTag("enemy");
    HitLog* crate = target("Crate", {0, 1, 1});
    cb::Object* r = make("Rocket", {0, 1, 0});
    auto* rocket = r->addComponent<cb::Rocket>();
    // All three victims stand 1 m from the blast's centre, well within its radius, so tags alone
    // decide who is hurt.
    rocket->radius = 3;
    auto* onTanks = r->addComponent<cb::Attacker>();
    onTanks->amount = 150;
    onTanks->tags = {"tank"};
    auto* onSoldiers = r->addComponent<cb::Attacker>();
    onSoldiers->amount = 400;
    onSoldiers->tags = {"enemy"};
    // Called directly, without a flight, which fixes the centre of the blast exactly.
    rocket->explode({0, 1, 0});
    EXPECT_EQ(tank->damage, std::vector<int>{150});
    EXPECT_EQ(soldier->damage, std::vector<int>{400});
    EXPECT_TRUE(crate->damage.empty());
    // The crate was reached by the blast, and its empty damage list comes from its tag matching
    // neither attacker.
    EXPECT_EQ(crate->hits.size(), 1u);
}

TEST_F(Attackers, OnContactTheyStrikeWhatTheyTouchOnce) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    HitLog* victim = target("Victim", {0, 0.5f, 0});
    // A shell dropped on the victim, and a spike volume a falling crate passes through.
    cb::Object* shell = box("Shell", {0, 2, 0}, {0.3f, 0.3f, 0.3f});
    shell->addComponent<cb::Rigidbody>();
    auto* hot = shell->addComponent<cb::Attacker>();
    hot->amount = 15;
    hot->onContact = true;
    // A trigger does not stop the crate, which starts at 3 m, falls through the volume around 1 m
    // and lands on the ground below.
    cb::Object* spikes = box("Spikes", {4, 1, 0}, {2, 0.5f, 2}, true);
    auto* sharp = spikes->addComponent<cb::Attacker>();
    sharp->amount = 7;
    sharp->onContact = true;
    HitLog* crate = target("Crate", {4, 3, 0}, {0.5f, 0.5f, 0.5f});
    crate->object().addComponent<cb::Rigidbody>();

    // Long enough for both falls and for some time at rest, when an attacker that struck again on
    // a lasting contact would add a second entry.
    seconds(2);
    EXPECT_EQ(victim->damage, std::vector<int>{15});
    EXPECT_EQ(crate->damage, std::vector<int>{7});
}

}  // namespace
}  // namespace cbtest
