#include "platform/character/Rocket.h"

#include <cmath>

#include "ArmsFixture.h"
#include "platform/character/EffectLifetime.h"
#include "platform/character/RocketLauncher.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace cbtest {
namespace {

using cb::Vec3;

class Rockets : public ArmsTest {
  public:
    // A rocket as a template made in code: a body without gravity, a small ball, a blast of radius 2,
    // and an explosion that is an empty object named "Boom".
    std::shared_ptr<cb::Template> rocketTemplate() {
        boom = std::make_shared<cb::CodeTemplate>(
            [](cb::Engine& e, cb::Object* parent) { return e.createObject("Boom", parent); });
        return std::make_shared<cb::CodeTemplate>([this](cb::Engine& e, cb::Object* parent) {
            cb::Object* r = e.createObject("Rocket", parent);
            r->addComponent<cb::Rigidbody>()->useGravity = false;
            r->addComponent<cb::SphereCollider>()->radius = 0.1f;
            auto* rocket = r->addComponent<cb::Rocket>();
            rocket->radius = 2;
            rocket->explosion.tpl = boom;
            return r;
        });
    }
    std::shared_ptr<cb::Template> boom;
};

TEST_F(Rockets, TheBlastReachesWhatIsInsideItsRadiusWithFalloff) {
    struct Case {
        float distance;
        bool hit;
    };
    // Victims 0.5 wide along x: the blast counts anything it touches.
    const Case cases[] = {{0.5f, true}, {2.5f, true}, {4.9f, true}, {5.6f, false}, {8, false}};
    std::vector<HitLog*> victims;
    for (const Case& c : cases) victims.push_back(target("Victim", {c.distance, 1, 0}, {0.5f, 0.5f, 0.5f}));
    cb::Object* shooter = person("Shooter", {0, 0, 0.5f});
    auto* shooterLog = shooter->addComponent<HitLog>();
    cb::Object* crate = box("Crate", {0, 1, -2}, {0.5f, 0.5f, 0.5f});
    auto* body = crate->addComponent<cb::Rigidbody>();
    body->useGravity = false;

    cb::Object* r = make("Rocket", {0, 1, 0});
    auto* rocket = r->addComponent<cb::Rocket>();
    rocket->damage = 300;
    rocket->radius = 5;
    rocket->edgeDamage = 0.25f;
    rocket->attacker = shooter;
    rocket->explode({0, 1, 0});

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("victim at " + std::to_string(cases[i].distance));
        ASSERT_EQ(victims[i]->hits.size(), cases[i].hit ? 1u : 0u);
        if (!cases[i].hit) continue;
        const cb::HitInfo& h = victims[i]->hits[0];
        EXPECT_NEAR(h.damage, 300 * cb::lerp(1.0f, 0.25f, cases[i].distance / 5), 1e-3f);
        EXPECT_EQ(h.attacker.get(), shooter);
        EXPECT_NEAR(h.normal.x, 1, 1e-4f);
    }
    EXPECT_TRUE(shooterLog->hits.empty());      // the shooter's own rocket spares him
    EXPECT_EQ(rocket->blastHits().size(), 4u);  // three victims and the crate
    EXPECT_TRUE(rocket->exploded());
    frames(2);
    EXPECT_EQ(engine->find("Rocket"), nullptr);
    EXPECT_LT(body->velocity.z, -1);  // blown away from the centre
}

TEST_F(Rockets, ALaunchedRocketBlowsUpAtTheFirstWallInItsPath) {
    cb::Object* shooter = person("Shooter", {0, 0, 0});
    cb::Object* tube = make("Tube", {0, 1.4f, 0.2f}, shooter);
    auto* launcher = tube->addComponent<cb::RocketLauncher>();
    launcher->rocket.tpl = rocketTemplate();
    launcher->speed = 60;  // over a metre per physics step: faster than the wall is thick
    launcher->holder = shooter;
    HitLog* wall = target("Wall", {0, 1.5f, 15}, {6, 4, 0.1f});
    HitLog* behind = target("Behind", {0, 1.5f, 30});

    ASSERT_TRUE(launcher->fire({0, 1.4f, 20}));
    cb::Object* flying = launcher->lastRocket();
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(launcher->ammo, 0);
    EXPECT_FALSE(launcher->fire({0, 1.4f, 20}));  // one to a magazine

    seconds(0.5f);
    ASSERT_EQ(wall->hits.size(), 1u);
    EXPECT_TRUE(behind->hits.empty());
    EXPECT_EQ(launcher->lastRocket(), nullptr);  // gone with its blast
    cb::Object* boomAt = engine->find("Boom(Clone)");
    ASSERT_NE(boomAt, nullptr);
    EXPECT_NEAR(boomAt->position().z, 14.95f, 0.05f);
    EXPECT_EQ(wall->hits[0].attacker.get(), shooter);

    // After the reload the next one leaves.
    seconds(2);
    EXPECT_TRUE(launcher->fire({0, 1.4f, 20}));
}

TEST_F(Rockets, ARocketLeftAloneBlowsUpWhenItsTimeRunsOut) {
    cb::Object* r = make("Rocket", {0, 1, 0});
    r->addComponent<cb::Rigidbody>()->useGravity = false;
    auto* rocket = r->addComponent<cb::Rocket>();
    rocket->lifetime = 0.5f;
    rocket->radius = 2;
    HitLog* nearby = target("Nearby", {1, 1, 0});
    seconds(0.4f);
    EXPECT_TRUE(nearby->hits.empty());
    seconds(0.2f);
    EXPECT_EQ(nearby->hits.size(), 1u);
}

// The game's explosion: its fire bursts and shrinks, its smoke comes up behind it a moment later and
// rises, and after its time the whole of it is gone.
TEST_F(Rockets, TheExplosionBurstsIntoFireThenSmokeAndIsGoneAfterItsTime) {
    std::string error;
    auto tpl = engine->templates().find("Explosion", &error);
    ASSERT_TRUE(tpl) << error;
    engine->instantiate(*tpl, {3, 0, 4}, cb::Quat::identity());
    cb::Ref<cb::Object> fire = engine->find("Explosion(Clone)/Fireball");
    cb::Ref<cb::Object> smoke = engine->find("Explosion(Clone)/Smoke");
    ASSERT_TRUE(fire && smoke);
    const float fireStart = fire->localScale().x;
    seconds(0.1f);
    EXPECT_GT(fire->localScale().x, fireStart) << "the fire bursts";
    EXPECT_EQ(smoke->localScale(), Vec3::zero()) << "no smoke yet";
    seconds(0.2f);
    const float peak = fire->localScale().x;
    EXPECT_GT(smoke->localScale().x, 1.5f) << "the smoke comes up";
    const float smokeLow = smoke->position().y;
    seconds(0.2f);
    EXPECT_LT(fire->localScale().x, peak) << "the fire burns down";
    seconds(0.3f);
    EXPECT_FALSE(fire) << "and out";
    EXPECT_GT(smoke->position().y, smokeLow + 0.5f) << "the smoke rises";
    seconds(1.0f);
    EXPECT_FALSE(smoke);
    EXPECT_EQ(engine->find("Explosion(Clone)"), nullptr);

    // An effect started over while it still waits keeps the scale it had before it waited.
    cb::Object* puff = make("Puff", {0, 0, 0});
    puff->setLocalScale({2, 2, 2});
    auto* life = puff->addComponent<cb::EffectLifetime>();
    life->delay = 0.5f;
    life->lifetime = 1;
    life->destroyAtEnd = false;
    life->restart();
    EXPECT_EQ(puff->localScale(), Vec3::zero());
    seconds(0.2f);
    life->restart();
    seconds(0.6f);
    EXPECT_NEAR(puff->localScale().x, 2, 0.2f);
}

}  // namespace
}  // namespace cbtest
