// The third-person camera: where its start hook points it, and keeping out of walls.
#include <cmath>

#include "CharacterFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

struct Chooser : CharacterPack {
    Ref<Object> chosen;
    Object* followTarget(const Engine&) const override { return chosen.get(); }
};

class CameraTest : public CharacterTest {
  public:
    ThirdPersonCamera* camera(Object* target = nullptr) {
        Object* o = engine->createObject("Camera");
        auto* cam = o->addComponent<ThirdPersonCamera>();
        cam->target = target;
        return cam;
    }
    // How far the camera stands from the point it orbits.
    static float reach(const ThirdPersonCamera& cam) {
        const Object& t = *cam.target.get();
        const Vec3 pivot = t.position() + Vec3{0, 0.9f - cam.belowTop, 0};
        return distance(cam.object().position(), pivot);
    }
};

}  // namespace

TEST_F(CameraTest, ItsStartFollowsTheHooksChoiceBehindTheCharacter) {
    ground();
    CharacterMotor* a = character("A", {0, 0, 0});
    CharacterMotor* b = character("B", {5, 0, 0});
    b->object().setRotation(Quat::euler(0, 90, 0));
    b->object().addComponent<PlayerController>();
    ThirdPersonCamera* cam = camera(&a->object());
    frames(1);
    EXPECT_EQ(cam->target.get(), &b->object()) << "the pack's own choice: the first player controller";
    EXPECT_NEAR(cam->yaw, 90, 1e-3f) << "looking the way the character looks";
    const Vec3 rel = cam->object().position() - b->object().position();
    EXPECT_LT(rel.x, -3) << "behind it";
    EXPECT_NEAR(cam->object().forward().x, std::cos(cam->pitch * kDeg2Rad), 1e-3f);

    // Hooks that choose someone else win over the scene's target; hooks that choose no one leave it.
    auto other = std::make_unique<Engine>();
    auto& chooser = static_cast<Chooser&>(installCharacterPack(*other, std::make_unique<Chooser>()));
    std::swap(engine, other);
    ground();
    CharacterMotor* c = character("C");
    CharacterMotor* d = character("D");
    chooser.chosen = &d->object();
    ThirdPersonCamera* chosen = camera(&c->object());
    frames(1);
    EXPECT_EQ(chosen->target.get(), &d->object());
    chooser.chosen = nullptr;
    ThirdPersonCamera* kept = camera(&c->object());
    frames(1);
    EXPECT_EQ(kept->target.get(), &c->object());
    std::swap(engine, other);
}

TEST_F(CameraTest, AWallBehindTheCharacterKeepsTheCameraOnItsSide) {
    ground();
    CharacterMotor* m = character("Hero");
    ThirdPersonCamera* cam = camera(&m->object());
    cam->pitch = 0;
    frames(2);
    const float free = reach(*cam);
    EXPECT_NEAR(free, Vec3(cam->shoulder.x, cam->shoulder.y, cam->distance).length(), 1e-3f);

    // A wall 1.5 m behind: the camera's ball stays in front of it.
    Object* wall = box("Wall", {0, 2, -1.5f - 0.5f}, {10, 4, 1});
    frames(1);
    const Vec3 at = cam->object().position();
    EXPECT_GT(at.z, -1.5f + cam->radius * 0.99f);
    EXPECT_LT(reach(*cam), free);
    // Walking back into it brings the camera in with the character.
    for (int i = 0; i < 20; ++i) {
        m->inputMovement({0, 0, -1}, 0.5f);
        frames(1);
        EXPECT_GT(cam->object().position().z, -1.5f + cam->radius * 0.99f) << "frame " << i;
    }
    // The wall goes: the camera eases back out at its return speed, not in one jump.
    engine->destroyImmediate(wall);
    const float close = reach(*cam);
    frames(1);
    EXPECT_LE(reach(*cam), close + cam->returnSpeed / 60 + 1e-3f);
    EXPECT_GT(reach(*cam), close);
    frames(60);
    EXPECT_NEAR(reach(*cam), free, 1e-3f);
}

TEST_F(CameraTest, AimingBringsTheShoulderIn) {
    ground();
    CharacterMotor* m = character("Aimer");
    ThirdPersonCamera* cam = camera(&m->object());
    frames(2);
    const float free = reach(*cam);
    for (int i = 0; i < 30; ++i) {
        m->aimRequest = true;
        frames(1);
    }
    EXPECT_NEAR(reach(*cam), Vec3(cam->aimShoulder.x, cam->aimShoulder.y, cam->aimDistance).length(), 1e-3f);
    EXPECT_LT(reach(*cam), free);
    // Crouching brings the view down with the head.
    const float y = cam->object().position().y;
    for (int i = 0; i < 30; ++i) {
        m->aimRequest = true;
        m->crouchRequest = true;
        frames(1);
    }
    EXPECT_NEAR(cam->object().position().y, y - 0.6f, 0.05f);
}
