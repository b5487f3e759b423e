#include <algorithm>
#include <cmath>
#include <functional>

#include "ArmsFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace cbtest {
namespace {

using cb::Vec3;

class Weapons : public ArmsTest {};

TEST_F(Weapons, ShotHitsTheNearestSolidPastTriggersAndTheShooter) {
    cb::Object* shooter = person("Shooter", {0, 0, 0});
    // The shooter's own shield sits right in front of the muzzle: never hit by its own shots.
    HitLog* shield =
        box("Shield", {0, 1.2f, 0.8f}, {0.6f, 0.6f, 0.1f}, false, shooter)->addComponent<HitLog>();
    HitLog* mist = box("Mist", {0, 1, 2}, {2, 3, 1}, /*trigger=*/true)->addComponent<HitLog>();
    HitLog* near = target("Near", {0, 1, 5});
    HitLog* far = target("Far", {0, 1, 8});
    cb::HitScanGun* g = gun(shooter, {0, 1.2f, 0.3f});

    ASSERT_TRUE(g->fire({0, 1.2f, 20}));
    EXPECT_TRUE(shield->hits.empty());
    EXPECT_TRUE(mist->hits.empty());
    EXPECT_TRUE(far->hits.empty());
    ASSERT_EQ(near->hits.size(), 1u);
    const cb::HitInfo& h = near->hits[0];
    EXPECT_NEAR(h.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(h.point.y, 1.2f, 1e-3f);
    EXPECT_NEAR(h.normal.z, -1, 1e-3f);
    EXPECT_FLOAT_EQ(h.damage, 25);
    EXPECT_EQ(h.attacker.get(), shooter);
    EXPECT_EQ(h.target.get(), &near->object());

    // With the near crate gone, the next shot goes on to the far one.
    near->object().setActive(false);
    ASSERT_TRUE(g->fire({0, 1.2f, 20}));
    ASSERT_EQ(far->hits.size(), 1u);
    EXPECT_NEAR(far->hits[0].point.z, 7.5f, 1e-3f);

    // Nobody holds a turret's gun: the hit is put down to the gun itself.
    cb::HitScanGun* turret = gun(nullptr, {3, 1.2f, 0});
    ASSERT_TRUE(turret->fire({3, 1.2f, 20}));
    HitLog* beyond = target("Beyond", {3, 1, 6});
    ASSERT_TRUE(turret->fire({3, 1.2f, 20}));
    ASSERT_EQ(beyond->hits.size(), 1u);
    EXPECT_EQ(beyond->hits[0].attacker.get(), &turret->object());
}

TEST_F(Weapons, OnlyTheFirstSixtyFourHitsAlongTheRayCount) {
    std::vector<cb::Object*> veils;
    for (int i = 0; i < cb::HitScanGun::kMaxHits; ++i) {
        veils.push_back(
            box("Veil" + std::to_string(i), {0, 1, 1 + 0.5f * static_cast<float>(i)}, {2, 2, 0.1f}, true));
    }
    HitLog* wall = target("Wall", {0, 1, 40}, {4, 4, 1});
    cb::HitScanGun* g = gun(nullptr, {0, 1, 0});

    // Sixty-four triggers fill the ray's hits: the wall behind them is never looked at.
    ASSERT_TRUE(g->fire({0, 1, 50}));
    EXPECT_TRUE(wall->hits.empty());
    EXPECT_FALSE(g->lastShot().hit);

    engine->destroyImmediate(veils.back());
    ASSERT_TRUE(g->fire({0, 1, 50}));
    ASSERT_EQ(wall->hits.size(), 1u);
    EXPECT_NEAR(wall->hits[0].point.z, 39.5f, 1e-3f);
}

TEST_F(Weapons, RateOfFireMagazineAndReloadGateTheShots) {
    cb::HitScanGun* g = gun(nullptr, {0, 1, 0});
    g->fireRate = 7;
    g->magazineSize = g->ammo = 5;
    g->reloadTime = 0.97f;
    // The trigger is held down for two seconds: asked every frame.
    std::vector<int> shotFrames;
    bool sawReload = false;
    for (int f = 1; f <= 120; ++f) {
        frames(1);
        if (g->fire({0, 1, 10})) shotFrames.push_back(f);
        sawReload = sawReload || g->isReloading();
    }
    // Seven a second, five to a magazine, then a reload of 0.97 s from the last round.
    EXPECT_EQ(shotFrames, (std::vector<int>{1, 10, 19, 27, 36, 95, 104, 113}));
    EXPECT_TRUE(sawReload);
    EXPECT_EQ(g->ammo, 2);

    // A reload by hand refills the magazine after its time.
    g->Reload();
    EXPECT_TRUE(g->isReloading());
    EXPECT_FALSE(g->fire({0, 1, 10}));
    seconds(1.0f);
    EXPECT_FALSE(g->isReloading());
    EXPECT_EQ(g->ammo, 5);
}

TEST_F(Weapons, AWeaponPutAwayNeitherFiresNorReloads) {
    cb::HitScanGun* g = gun(nullptr, {0, 1, 0});
    g->magazineSize = 5;
    g->ammo = 1;
    g->Reload();
    g->setHeld(false);
    EXPECT_FALSE(g->isReloading());
    EXPECT_FALSE(g->fire({0, 1, 10}));
    seconds(2);
    EXPECT_EQ(g->ammo, 1);  // no reload went on in the holster

    // The motor timed the draw: once told it is in hand, it fires at once.
    g->setHeld(true);
    EXPECT_TRUE(g->fire({0, 1, 10}));
    EXPECT_EQ(g->ammo, 0);
    EXPECT_TRUE(g->isReloading());  // the empty magazine reloads by itself
}

TEST_F(Weapons, SpreadStaysInItsConeAndRepeatsWithTheSeed) {
    target("Wall", {0, 1, 20}, {30, 30, 1});
    const Vec3 aim{0, 1, 20};
    auto volley = [&](float spread) {
        cb::HitScanGun* g = gun(nullptr, {0, 1, 0});
        g->spread = spread;
        std::vector<Vec3> out;
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(g->fire(aim));
            out.push_back(g->lastShot().direction);
        }
        return out;
    };
    engine->random().seed(99);
    const std::vector<Vec3> first = volley(4);
    engine->random().seed(99);
    const std::vector<Vec3> again = volley(4);
    EXPECT_EQ(first, again);
    float widest = 0;
    for (const Vec3& d : first) {
        EXPECT_LE(angleDegrees(d, {0, 0, 1}), 4.0f + 1e-3f);
        widest = std::max(widest, angleDegrees(d, first[0]));
    }
    EXPECT_GT(widest, 0.5f);  // the shots scatter

    for (const Vec3& d : volley(0)) EXPECT_LT(angleDegrees(d, {0, 0, 1}), 1e-3f);
}

TEST_F(Weapons, ShotsShowPooledEffectsAndPlayTheirSounds) {
    target("Wall", {0, 1, 10}, {10, 10, 1});
    cb::HitScanGun* g = gun(nullptr, {0, 1, 0});
    auto look = std::make_shared<cb::Material>();
    g->flashMaterial.ptr = g->tracerMaterial.ptr = g->impactMaterial.ptr = look;
    g->shotSound.ptr = cb::AudioClip::make("gunshot", 0.3f);
    g->impactSound.ptr = cb::AudioClip::make("impact", 0.1f);
    g->impactTime = 2;
    cb::AudioSystem* audio = cb::AudioSystem::of(*engine);
    const std::size_t mark = audio->mark();

    ASSERT_TRUE(g->fire({0, 1, 10}));
    // Hidden effects keep their objects and drop their meshes.
    auto showing = [&](const std::string& name) {
        int n = 0;
        for (cb::Object* o : engine->objects()) {
            const auto* r = o->getComponent<cb::MeshRenderer>();
            n += o->name() == name && o->activeInHierarchy() && r && r->mesh;
        }
        return n;
    };
    EXPECT_EQ(showing("MuzzleFlash"), 1);
    EXPECT_EQ(showing("Tracer"), 1);
    EXPECT_EQ(showing("ImpactMark"), 1);
    EXPECT_EQ(showing("Spark"), 1);
    EXPECT_TRUE(audio->startedSince(mark, "gunshot"));
    EXPECT_TRUE(audio->startedSince(mark, "impact"));
    // The mark sits on the wall's face, the tracer runs from the muzzle to it.
    EXPECT_NEAR(engine->find("ImpactMark")->position().z, 9.49f, 1e-3f);

    // Flash and tracer are gone in a blink; the mark stays its time.
    seconds(0.2f);
    EXPECT_EQ(showing("MuzzleFlash"), 0);
    EXPECT_EQ(showing("Tracer"), 0);
    EXPECT_EQ(showing("ImpactMark"), 1);
    seconds(2);
    EXPECT_EQ(showing("ImpactMark"), 0);

    // A long burst reuses what it made.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(g->fire({0, 1, 10}));
        frames(1);
    }
    EXPECT_EQ(g->impactMarks().size(), 16u);
    EXPECT_EQ(showing("ImpactMark"), 16);
    EXPECT_LE(g->tracers().size(), 4u);
    EXPECT_EQ(g->flashes().size(), 2u);

    // A flash lives under the muzzle: when the muzzle goes, the next shot makes a new one.
    cb::Object* mouth = make("Mouth", {0, 1, 0.3f}, &g->object());
    g->muzzle = mouth;
    ASSERT_TRUE(g->fire({0, 1, 10}));
    EXPECT_EQ(engine->find("MuzzleFlash")->parent(), mouth);
    engine->destroy(mouth);
    frames(1);
    g->muzzle = nullptr;
    ASSERT_TRUE(g->fire({0, 1, 10}));
    EXPECT_EQ(showing("MuzzleFlash"), 1);
    EXPECT_EQ(engine->find("MuzzleFlash")->parent(), &g->object());

    // Without materials a gun shows nothing; destroying a gun takes its effects with it.
    engine->destroy(&g->object());
    frames(1);
    EXPECT_EQ(showing("ImpactMark") + showing("Tracer") + showing("MuzzleFlash") + showing("Spark"), 0);
    EXPECT_EQ(engine->find("ImpactMark"), nullptr);
    cb::HitScanGun* bare = gun(nullptr, {0, 1, 0});
    ASSERT_TRUE(bare->fire({0, 1, 10}));
    EXPECT_EQ(showing("Tracer") + showing("ImpactMark"), 0);
}

TEST_F(Weapons, ImpactMarksStayOnWhatStandsStillAndSparksShowOnEverything) {
    cb::HitScanGun* g = gun(nullptr, {0, 1, 0});
    auto look = std::make_shared<cb::Material>();
    g->flashMaterial.ptr = g->impactMaterial.ptr = look;
    struct Case {
        const char* what;
        std::function<void(cb::Object*)> make;
        bool marked;
    } cases[] = {
        {"a wall", [](cb::Object*) {}, true},
        {"a crate on a rigid body",
         [](cb::Object* o) { o->addComponent<cb::Rigidbody>()->isKinematic = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cb::Object* t = box("Target", {0, 1, 5}, {2, 2, 0.5f});
        c.make(t);
        frames(1);
        const std::size_t marks = g->impactMarks().showing();
        ASSERT_TRUE(g->fire({0, 1, 5}));
        EXPECT_TRUE(g->lastShot().hit);
        EXPECT_EQ(g->impactMarks().showing(), marks + (c.marked ? 1 : 0));
        EXPECT_EQ(g->lastShot().still, c.marked);
        engine->destroy(t);
        frames(12);
    }
    // A character: a spark where the shot meets him, no mark left hanging beside him.
    cb::Object* soldier = person("Soldier", {0, 0, 5});
    frames(2);
    const std::size_t marks = g->impactMarks().showing();
    ASSERT_TRUE(g->fire({0, 1, 5}));
    ASSERT_TRUE(g->lastShot().hit);
    EXPECT_EQ(g->lastShot().info.target.get(), soldier);
    EXPECT_EQ(g->impactMarks().showing(), marks);
    int sparks = 0;
    for (cb::Object* o : engine->objects()) {
        const auto* r = o->getComponent<cb::MeshRenderer>();
        sparks +=
            o->name() == "Spark" && r && r->mesh && cb::distance(o->position(), g->lastShot().end) < 0.2f;
    }
    EXPECT_EQ(sparks, 1);
}

}  // namespace
}  // namespace cbtest
