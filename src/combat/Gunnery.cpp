/*
 * Finds a living player, picks the point to aim at, tests the line to it and turns a part toward a
 * point. The functions keep no state of their own; the one thing remembered is the cache the
 * caller passes to livePlayer. clearLine takes its end point from aimPointOf, so a gun that aims
 * there is judged on the same line.
 */
#include "combat/Gunnery.h"

#include <array>
#include <cmath>

#include "platform/character/CharacterMotor.h"
#include "platform/character/PlayerController.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {
namespace {

bool partOf(const Object* o, const Object& whole) {
    return o && (o == &whole || o->isChildOf(&whole));
}

}  // namespace

Object* livePlayer(const Engine& engine, Ref<Object>& cache) {
    Object* p = cache.get();
    // A cached object that is gone, inactive or without its PlayerController triggers a new
    // search. A dead player stays cached and is turned away below; one without a CharacterMotor
    // counts as alive.
    if (!p || !p->activeInHierarchy() || !p->getComponent<PlayerController>()) {
        const PlayerController* pc = engine.findObjectOfType<PlayerController>();
        cache = pc ? pc->owner() : nullptr;
        p = cache.get();
    }
    if (!p) return nullptr;
    const auto* motor = p->getComponent<CharacterMotor>();
    return motor && !motor->isAlive ? nullptr : p;
}

Vec3 aimPointOf(const Object& character) {
    const auto* cc = character.getComponent<CharacterController>();
    if (!cc) return character.position();
    return character.transformPoint(cc->center);
}

bool clearLine(Engine& engine, Vec3 from, const Object& target, const Object& shooter) {
    auto* world = engine.subsystem<PhysicsWorld>();
    if (!world) return true;
    const Vec3 to = aimPointOf(target) - from;
    const float length = to.length();
    if (length < 1e-4f) return true;
    std::array<RaycastHit, 16> hits;
    auto notShooter = [&](const RaycastHit& h) { return !partOf(h.object.get(), shooter); };
    const int n =
        world->raycastUntil(from, to, hits.data(), static_cast<int>(hits.size()), notShooter, length + 0.5f,
                            PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
    // The first hit outside the shooter decides, which relies on the hits being ordered from near
    // to far. Triggers are ignored, so a trigger volume does not block the view.
    for (int i = 0; i < n; ++i) {
        const Object* o = hits[static_cast<std::size_t>(i)].object.get();
        if (partOf(o, shooter)) continue;
        return partOf(o, target);
    }
    // Nothing in the way and nothing of the target hit: it stands clear of every collider.
    return true;
}

float yawToward(Object& part, Vec3 point, float maxDegrees) {
    const Vec3 to = point - part.position();
    // A point straight above or below gives no direction to turn to, so it counts as already
    // aligned.
    if (to.x * to.x + to.z * to.z < 1e-8f) return 0;
    const Vec3 e = part.eulerAngles();
    const float want = std::atan2(to.x, to.z) * kRad2Deg;
    const float left = deltaAngle(e.y, want);
    // With -30 degrees to go and a limit of 5, the turn is -5 and the result 25. Pitch and roll
    // are kept.
    const float turn = std::fabs(left) <= maxDegrees ? left : std::copysign(maxDegrees, left);
    if (turn != 0) part.setRotation(Quat::euler(e.x, e.y + turn, e.z));
    return std::fabs(left - turn);
}

}  // namespace cb
