#include "autoplay/BotGunner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "autoplay/BotCover.h"
#include "autoplay/BotInput.h"
#include "combat/DamageManager.h"
#include "combat/Turret.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/HitScanGun.h"
#include "platform/character/RocketLauncher.h"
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
// The launcher from this far, the rifle again within the nearer distance; a rocket that meets something
// this close to its aim point still catches the target in its blast.
constexpr float kLauncherFrom = 20;
constexpr float kRifleWithin = 12;
constexpr float kBlastSlack = 1.5f;
// Seconds a soldier being fought may be out of sight before another one is taken on.
constexpr double kKeepFoe = 1.5;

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

int BotGunner::slotFor(const CharacterMotor& motor, float distance) const {
    int rifle = -1, launcher = -1, any = -1;
    for (std::size_t i = 0; i < motor.weapons.size(); ++i) {
        const Weapon* w = motor.weapons[i].get();
        if (!w) continue;
        if (rifle < 0 && dynamic_cast<const HitScanGun*>(w)) rifle = static_cast<int>(i);
        if (launcher < 0 && dynamic_cast<const RocketLauncher*>(w)) launcher = static_cast<int>(i);
        if (any < 0) any = static_cast<int>(i);
    }
    // Far off the launcher, whose blast makes up for the aim; near the rifle. Between the two ranges the
    // weapon in hand stays, so it does not change back and forth.
    const bool holdsLauncher = launcher >= 0 && motor.currentWeapon == launcher;
    const bool far = holdsLauncher ? distance >= kRifleWithin : distance >= kLauncherFrom;
    if (far && launcher >= 0) return launcher;
    if (rifle >= 0) return rifle;
    return launcher >= 0 ? launcher : any;
}

bool BotGunner::wield(const Object& player, int slot, BotInput& hands) {
    const auto* motor = player.getComponent<CharacterMotor>();
    if (!motor || slot < 0) return false;
    if (motor->currentWeapon == slot) return motor->weaponInHand() != nullptr;
    const double now = engine_.time().time;
    // A switch under way, or one just asked for: give it its draw time.
    if (motor->isChangingWeapon || !motor->isGrounded || now - armedAt_ < 0.5) return false;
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

bool BotGunner::isSoldier(const Object& o) {
    return o.getComponent<AIController>() != nullptr;
}

Turret* BotGunner::gunOf(const Object& o) {
    if (auto* t = o.getComponent<Turret>()) return t;
    // A tank's gun turns on its turret, a part of the tank.
    for (Turret* t : o.getComponentsInChildren<Turret>()) {
        if (t->body.get() == &o) return t;
    }
    return nullptr;
}

bool BotGunner::fighting(const Object& foe) {
    if (!foe.activeInHierarchy() || foe.destroying()) return false;
    if (isSoldier(foe)) {
        const auto* motor = foe.getComponent<CharacterMotor>();
        return motor && motor->isAlive;
    }
    if (!gunOf(foe)) return false;
    const auto* damage = foe.getComponent<DamageManager>();
    return !damage || damage->HP > 0;
}

bool BotGunner::clearLine(Vec3 from, Vec3 point, const Object& target, const Object& player) const {
    auto* world = engine_.subsystem<PhysicsWorld>();
    if (!world) return true;
    const Vec3 d = point - from;
    const float length = d.length();
    if (length < 1e-4f) return true;
    std::array<RaycastHit, 16> hits;
    // Only the first hit past the player's own colliders decides; the ray looks no farther.
    auto pastThePlayer = [&](const RaycastHit& h) { return !partOf(h.object.get(), player); };
    const int n =
        world->raycastUntil(from, d / length, hits.data(), static_cast<int>(hits.size()), pastThePlayer,
                            length + 0.5f, PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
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
        for (Turret* t : engine_.findObjectsOfType<Turret>()) {
            Object* foe = t->body.get() ? t->body.get() : &t->object();
            const bool known = std::any_of(soldiers_.begin(), soldiers_.end(),
                                           [&](const Ref<Object>& r) { return r.get() == foe; });
            if (!known) soldiers_.emplace_back(foe);
        }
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

bool BotGunner::inView(const Object& player, const Object& camera, const Object& soldier) const {
    // From the camera, as the screen shows it, or from the character's own eyes, whom the camera follows
    // round as it turns.
    const Vec3 at = aimPointOf(soldier);
    return clearLine(camera.position(), at, soldier, player) ||
           clearLine(eyesOf(player), at, soldier, player);
}

bool BotGunner::fightsThePlayer(const Object& foe) {
    if (const auto* ai = foe.getComponent<AIController>()) return ai->isAware();
    const Turret* gun = gunOf(foe);
    return gun && gun->engaged();
}

Object* BotGunner::threat(const Object& player, const Object& camera, float range) {
    const double now = engine_.time().time;
    Object* kept = nullptr;
    if (Object* f = foe_.get(); f && fighting(*f) && distance(f->position(), player.position()) <= range) {
        if (inView(player, camera, *f)) {
            foeLost_ = -1;
            kept = f;
        } else {
            if (foeLost_ < 0) foeLost_ = now;
            if (now - foeLost_ < kKeepFoe) kept = f;
        }
    }
    // Those already fighting the player come first; one that is not yet is taken on only when nobody
    // else is in view, so a fight does not wake more of them than it must.
    if (kept && fightsThePlayer(*kept)) return kept;
    Object* calm = nullptr;
    int checks = 0;
    for (Object* s : soldiers(player.position())) {
        if (distance(s->position(), player.position()) > range || checks >= kSightChecks) break;
        ++checks;
        // A new foe must be in the camera's view itself: the aim goes along it.
        if (!clearLine(camera.position(), aimPointOf(*s), *s, player)) continue;
        if (fightsThePlayer(*s)) {
            foe_ = s;
            foeLost_ = -1;
            return s;
        }
        if (!calm) calm = s;
    }
    if (kept) return kept;
    foe_ = calm;
    foeLost_ = -1;
    return calm;
}

bool BotGunner::clearShot(Vec3 from, Vec3 point, const Object& target, const Object& player,
                          float slack) const {
    if (clearLine(from, point, target, player)) return true;
    if (slack <= 0) return false;
    // A blast: what the shot meets near enough the aim point does as well.
    auto* world = engine_.subsystem<PhysicsWorld>();
    const Vec3 d = point - from;
    const float length = d.length();
    if (!world || length < 1e-4f) return false;
    std::array<RaycastHit, 16> hits;
    auto pastThePlayer = [&](const RaycastHit& h) { return !partOf(h.object.get(), player); };
    const int n =
        world->raycastUntil(from, d / length, hits.data(), static_cast<int>(hits.size()), pastThePlayer,
                            length + 0.5f, PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
    for (int i = 0; i < n; ++i) {
        const RaycastHit& h = hits[static_cast<std::size_t>(i)];
        if (partOf(h.object.get(), player)) continue;
        return distance(h.point, point) <= slack;
    }
    return true;
}

bool BotGunner::engage(const Object& player, const Object& camera, const Object& target, BotInput& hands) {
    firing_ = false;
    if (!keys_.mouseLooks()) return false;
    const auto* motor = player.getComponent<CharacterMotor>();
    if (!motor) return false;
    const float away = distance(player.position(), target.position());
    const bool armed = wield(player, slotFor(*motor, away), hands);
    Weapon* gun = armed ? motor->weaponInHand() : nullptr;
    const bool rocket = dynamic_cast<const RocketLauncher*>(gun) != nullptr;
    // A rocket at the feet of a soldier, whose blast takes him if it falls short; bullets at the chest.
    const bool soldier = target.getComponent<AIController>() != nullptr;
    const Vec3 point = rocket && soldier
                           ? Vec3{target.position().x, feetOf(target) + 0.3f, target.position().z}
                           : aimPointOf(target);
    const float slack = rocket ? kBlastSlack : 0.0f;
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
    const bool fire = gun && onIt && clearShot(from, point, target, player, slack) &&
                      clearShot(gun->muzzlePosition(), point, target, player, slack);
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
