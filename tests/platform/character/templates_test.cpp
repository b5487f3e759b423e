/*
 * Loads the game's own templates through the engine's template finder and checks that the copies
 * are complete enough to play with. Each test first loads an empty scene, since that aims the
 * finder at the asset folder, and only then makes its copy. The character tests look at how a copy
 * is wired: joints, meshes, components and the rifle in the hand. The launcher test runs the clock
 * as well, following one shot from the tube through the hit to the end of the explosion.
 */
#include "ArmsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/character/AIController.h"
#include "platform/character/Attacker.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterModel.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/PoseDriver.h"
#include "platform/character/Rocket.h"
#include "platform/character/RocketLauncher.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/render/MeshRenderer.h"

namespace cbtest {
namespace {

class ShippedTemplates : public ArmsTest {
  public:
    // Places the copy at the origin without rotation. A template that isn't found fails the test
    // with the finder's error and gives null, so callers assert on the result before using it.
    cb::Object* copy(const std::string& name) {
        std::string error;
        auto tpl = engine->templates().find(name, &error);
        EXPECT_TRUE(tpl) << error;
        return tpl ? engine->instantiate(*tpl, {}, cb::Quat::identity()) : nullptr;
    }
};

TEST_F(ShippedTemplates, EveryModelIsAPersonOfJointedPartsWithALook) {
    scene(R"({"objects": []})");  // points the template finder at the asset folder
    for (const char* name : {"PrisonerModel", "SoldierModel", "GuardModel", "CommandoModel", "EnemyModel"}) {
        SCOPED_TRACE(name);
        cb::Object* m = copy(name);
        ASSERT_NE(m, nullptr);
        auto* driver = m->getComponent<cb::PoseDriver>();
        ASSERT_NE(driver, nullptr);
        for (const cb::Ref<cb::Object>* joint :
             {&driver->hips, &driver->spine, &driver->head, &driver->upperArmL, &driver->lowerArmL,
              &driver->upperArmR, &driver->lowerArmR, &driver->upperLegL, &driver->lowerLegL,
              &driver->upperLegR, &driver->lowerLegR, &driver->handR}) {
            ASSERT_TRUE(*joint);
            bool inside = false;
            // Climbs from the joint to the root of its tree. Meeting the model on the way proves
            // the reference points into this very copy; a joint left pointing at some other object
            // would be set and still fail here.
            for (const cb::Object* p = joint->get(); p; p = p->parent()) inside = inside || p == m;
            EXPECT_TRUE(inside);
        }
        // Every part is drawn with a look whose picture is one of the look atlases.
        int parts = 0;
        for (cb::MeshRenderer* r : m->getComponentsInChildren<cb::MeshRenderer>()) {
            ++parts;
            ASSERT_TRUE(r->mesh);
            ASSERT_TRUE(r->material);
            ASSERT_NE(r->material->texture("_MainTex"), nullptr);
            EXPECT_EQ(r->material->texture("_MainTex")->width, 256);
        }
        EXPECT_GE(parts, 11);  // pelvis, chest, head, two arms and two legs of two parts each
    }
}

TEST_F(ShippedTemplates, TheEnemySoldierIsReadyToFight) {
    scene(R"({"objects": []})");
    cb::Object* s = copy("Soldier");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tag(), "enemy");
    EXPECT_NE(s->getComponent<cb::CharacterMotor>(), nullptr);
    EXPECT_NE(s->getComponent<cb::CharacterHealth>(), nullptr);
    EXPECT_NE(s->getComponent<cb::AIController>(), nullptr);
    EXPECT_NE(s->getComponent<cb::MinimapItem>(), nullptr);
    EXPECT_TRUE(s->getComponent<cb::Animator>()->hasParameter("Speed"));
    // Checked before any frame runs, so the model has to be built by the time the copy is made.
    ASSERT_NE(s->getComponent<cb::CharacterModel>()->built(), nullptr);
    frames(1);
    // Its rifle is in its hand, and what the rifle hits on the player's side takes 20 by message.
    auto* rifle = s->getComponentInChildren<cb::HitScanGun>();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->object().parent()->name(), "HandR");
    EXPECT_TRUE(rifle->muzzle);
    EXPECT_TRUE(rifle->shotSound);
    EXPECT_TRUE(rifle->tracerMaterial);
    auto* attacker = rifle->object().getComponent<cb::Attacker>();
    ASSERT_NE(attacker, nullptr);
    EXPECT_EQ(attacker->amount, 20);
    EXPECT_EQ(attacker->tags, std::vector<std::string>{"Player"});
}

TEST_F(ShippedTemplates, TheLauncherFiresTheShippedRocketIntoTheShippedExplosion) {
    scene(R"({"objects": []})");
    cb::Object* tube = copy("Launcher");
    ASSERT_NE(tube, nullptr);
    // Straight ahead of the launcher, which stands at the origin, so the rocket flies level along
    // z.
    HitLog* crate = target("Crate", {0, 0, 12});
    auto* launcher = tube->getComponent<cb::RocketLauncher>();
    ASSERT_TRUE(launcher->fire({0, 0, 12}));
    seconds(1);
    EXPECT_EQ(crate->hits.size(), 1u);
    // Comparing the whole list also proves the damage came just once: a second message would make
    // it {200, 200}.
    EXPECT_EQ(crate->damage, std::vector<int>{200});  // the rocket's own attacker
    // The explosion must still stand one second after the shot and be gone by three.
    ASSERT_NE(engine->find("Explosion(Clone)"), nullptr);
    seconds(2);
    EXPECT_EQ(engine->find("Explosion(Clone)"), nullptr);  // the explosion goes by itself
}

}  // namespace
}  // namespace cbtest
