#include "autoplay/BotGunner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "autoplay/BotInput.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/HitScanGun.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {
namespace {

constexpr float kRadToDeg = 57.29578f;
// The soldiers of the scene are looked up again this often (frames); who is alive, every frame.
constexpr long long kSoldierRefresh = 15;
// On target: the view within this many degrees of the aim point, or less than this many metres off it.
constexpr float kOnTargetDegrees = 0.6f;
constexpr float kOnTargetMetres = 0.25f;
// At most this many soldiers are looked for by sight in one frame, nearest first.
constexpr int kSightChecks = 6;
// Seconds a soldier being fought may be out of sight before another one is taken on.
constexpr double kKeepFoe = 0.8;

bool partOf(const Object* o, const Object& whole) {
    return o && (o == &whole || o->isChildOf(&whole));
}

float yawOf(Vec3 d) {
    return std::atan2(d.x, d.z) * kRadToDeg;
}

// Positive looks down, as the camera's pitch does.
float pitchOf(Vec3 d) {
    const float l = d.length();
    return l > 1e-6f ? -std::asin(std::clamp(d.y / l, -1.0f, 1.0f)) * kRadToDeg : 0.0f;
}

const Object* missionTargetIn(const Object& o) {
    if (o.compareTag("MissionObj")) return &o;
    for (const Object* c : o.children()) {
        if (!c->activeInHierarchy()) continue;
        if (const Object* t = missionTargetIn(*c)) return t;
    }
    return nullptr;
}

}  // namespace

bool BotGunner::arm(const Object& player, BotInput& hands) {
    const auto* motor = player.getComponent<CharacterMotor>();
    if (!motor) return false;
    if (motor->weaponInHand()) return true;
    const double now = engine_.time().time;
    // A switch under way, or one just asked for: give it its draw time.
    if (motor->isChangingWeapon || !motor->isGrounded || now - armedAt_ < 0.5) return false;
    int slot = -1;
    for (std::size_t i = 0; i < motor->weapons.size(); ++i) {
        const Weapon* w = motor->weapons[i].get();
        if (!w) continue;
        if (dynamic_cast<const HitScanGun*>(w)) {
            slot = static_cast<int>(i);
            break;
        }
        if (slot < 0) slot = static_cast<int>(i);
    }
    if (slot < 0) return false;
    const Key key =
        slot >= 1 && slot <= 3 && keys_.slot[slot] != Key::None ? keys_.slot[slot] : keys_.nextWeapon;
    if (key == Key::None) return false;
    hands.press(key);
    armedAt_ = now;
    return false;
}

Vec3 BotGunner::aimPointOf(const Object& target) {
    const Object& part = missionTargetIn(target) ? *missionTargetIn(target) : target;
    for (Collider* c : part.getComponents<Collider>()) {
        if (c->trigger() || !c->isActiveAndEnabled()) continue;
        const ColliderShape s = c->shape(part.lossyScale());
        // A standing character is hit highest in the chest, a little above its middle.
        const float lift = s.kind == ColliderShape::Kind::Capsule ? s.height * 0.15f : 0.0f;
        return part.position() + part.rotation() * s.center + Vec3{0, lift, 0};
    }
    return part.position();
}

bool BotGunner::fighting(const Object& soldier) {
    if (!soldier.activeInHierarchy() || !soldier.getComponent<AIController>()) return false;
    const auto* motor = soldier.getComponent<CharacterMotor>();
    return motor && motor->isAlive;
}

bool BotGunner::clearLine(Vec3 from, Vec3 point, const Object& target, const Object& player) const {
    auto* world = engine_.subsystem<PhysicsWorld>();
    if (!world) return true;
    const Vec3 d = point - from;
    const float length = d.length();
    if (length < 1e-4f) return true;
    std::array<RaycastHit, 16> hits;
    const int n =
        world->raycastNonAlloc(from, d / length, hits.data(), static_cast<int>(hits.size()), length + 0.5f,
                               PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
    for (int i = 0; i < n; ++i) {
        const Object* o = hits[static_cast<std::size_t>(i)].object.get();
        if (partOf(o, player)) continue;
        return partOf(o, target);
    }
    // Nothing in the way and nothing hit: a target without a collider is taken to be in sight.
    return true;
}

const std::vector<Object*>& BotGunner::soldiers(Vec3 from) {
    const long long frame = engine_.time().frameCount;
    if (frame - soldiersFrame_ >= kSoldierRefresh) {
        soldiersFrame_ = frame;
        soldiers_.clear();
        for (AIController* ai : engine_.findObjectsOfType<AIController>())
            soldiers_.emplace_back(&ai->object());
    }
    alive_.clear();
    for (const Ref<Object>& r : soldiers_) {
        if (Object* o = r.get(); o && fighting(*o)) alive_.push_back(o);
    }
    std::stable_sort(alive_.begin(), alive_.end(), [&](const Object* a, const Object* b) {
        return distance(a->position(), from) < distance(b->position(), from);
    });
    return alive_;
}

Object* BotGunner::threat(const Object& player, const Object& camera, float range) {
    const double now = engine_.time().time;
    if (Object* f = foe_.get(); f && fighting(*f) && distance(f->position(), player.position()) <= range) {
        if (clearLine(camera.position(), aimPointOf(*f), *f, player)) {
            foeLost_ = -1;
            return f;
        }
        if (foeLost_ < 0) foeLost_ = now;
        if (now - foeLost_ < kKeepFoe) return f;
    }
    foe_ = nullptr;
    foeLost_ = -1;
    int checks = 0;
    for (Object* s : soldiers(player.position())) {
        if (distance(s->position(), player.position()) > range || checks >= kSightChecks) break;
        ++checks;
        if (clearLine(camera.position(), aimPointOf(*s), *s, player)) {
            foe_ = s;
            return s;
        }
    }
    return nullptr;
}

bool BotGunner::engage(const Object& player, const Object& camera, const Object& target, BotInput& hands) {
    firing_ = false;
    if (!keys_.mouseLooks()) return false;
    const Vec3 point = aimPointOf(target);
    const Vec3 from = camera.position();
    const Vec3 want = point - from;
    const Vec3 view = camera.forward();
    const float yawError = deltaAngle(yawOf(view), yawOf(want));
    const float pitchError = pitchOf(want) - pitchOf(view);
    // The whole way in one move: the mouse turns the view at once, the camera settles by the next frame.
    hands.turn(yawError / keys_.degreesPerPixelX, -pitchError / keys_.degreesPerPixelY);
    hands.hold(Key::Mouse1, true);

    const float tolerance =
        std::max(kOnTargetDegrees, std::atan2(kOnTargetMetres, std::max(want.length(), 0.1f)) * kRadToDeg);
    const bool onIt = std::fabs(yawError) <= tolerance && std::fabs(pitchError) <= tolerance;
    bool fire = false;
    if (onIt && clearLine(from, point, target, player)) {
        const auto* motor = player.getComponent<CharacterMotor>();
        Weapon* gun = motor ? motor->weaponInHand() : nullptr;
        fire = gun && clearLine(gun->muzzlePosition(), point, target, player);
    }
    hands.hold(Key::Mouse0, fire);
    firing_ = fire;
    return onIt;
}

void BotGunner::holdFire(BotInput& hands) {
    firing_ = false;
    hands.hold(Key::Mouse0, false);
    hands.hold(Key::Mouse1, false);
}

}  // namespace cb
