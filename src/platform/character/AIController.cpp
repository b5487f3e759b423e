/*
 * Steers a soldier through three states: patrol, a reaction delay, and combat. onFrame finds the
 * player, judges awareness from distance, view angle and the ray test in inSight, then hands the
 * motor to patrol or engage. The patrol legs are flipped by walking and turning, which schedule
 * each other until the soldier is aware. OnHit and OnFriendHit raise the same awareness flag from
 * outside the frame step. Only the start of the reaction delay lowers it, and the end of the delay
 * raises it again, so combat is never given up for patrol.
 */
#include "platform/character/AIController.h"

#include <algorithm>
#include <cmath>

#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterPack.h"
#include "platform/character/PlayerController.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {
namespace {

// Where a character's eyes are: 0.8 of its capsule's height above the capsule's foot (for the pack's
// characters, whose position is at their feet, 0.8 of the height above their position), or 1 above its
// position without a capsule.
Vec3 topPoint(const Object& o) {
    float center = 0, height = 0;
    if (const auto* cc = o.getComponent<CharacterController>()) {
        center = cc->center.y;
        height = cc->height;
    } else if (const auto* capsule = o.getComponent<CapsuleCollider>()) {
        center = capsule->center.y;
        height = capsule->height;
    } else {
        return o.position() + Vec3{0, 1, 0};
    }
    // With center 1 and height 2 this is 1 - 1 + 1.6, so 1.6 above the position.
    return o.position() + Vec3{0, center - height / 2 + 0.8f * height, 0};
}

// Degrees between two directions, in -180..180 as the soldier's view test wants it.
float viewAngle(Vec3 forward, Vec3 to) {
    const float lf = forward.length(), lt = to.length();
    // A direction of no length has no angle; 0 makes it count as straight ahead.
    if (lf < 1e-6f || lt < 1e-6f) return 0;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    const float c = std::clamp(dot(forward, to) / (lf * lt), -1.0f, 1.0f);
    return deltaAngle(0, std::acos(c) * kRad2Deg);
}

// A ray may hit a collider on a child object, so hits on children count for the whole character.
bool partOf(const Object* hit, const Object& whole) {
    return hit && (hit == &whole || hit->isChildOf(&whole));
}

}  // namespace

// The names OnFriendHit, walking and turning also appear as strings in this class's sendMessage
// and invoke calls, so change both together.
void AIController::describe(Type<AIController>& t) {
    t.field("weapon", &AIController::weapon)
        .field("Look", &AIController::Look)
        .field("Fire", &AIController::Fire)
        .field("agent", &AIController::agent)
        .field("target", &AIController::target)
        .field("target2", &AIController::target2)
        .field("target3", &AIController::target3)
        .field("target4", &AIController::target4)
        .field("targetobj", &AIController::targetobj)
        .field("back", &AIController::back)
        .field("walk", &AIController::walk)
        .field("turn", &AIController::turn)
        .field("pathdictance", &AIController::pathdictance)
        .field("ReactionTime", &AIController::ReactionTime)
        .field("TargetRadius", &AIController::TargetRadius)
        .field("SightDistance", &AIController::SightDistance)
        .field("NoticeDistance", &AIController::NoticeDistance)
        .field("FriendHurtDistance", &AIController::FriendHurtDistance)
        .field("MinStandDistance", &AIController::MinStandDistance)
        .field("MaxStandDistance", &AIController::MaxStandDistance)
        .field("FieldOfView", &AIController::FieldOfView)
        .op("OnHit", &AIController::OnHit)
        .op("OnFriendHit", &AIController::OnFriendHit)
        .op("walking", &AIController::walking)
        .op("turning", &AIController::turning);
}

void AIController::onCreate() {
    Object* end = targetobj.get();
    if (!end) return;
    target3 = end->position();
    // Overwrites what the scene set: the legs walk along x in opposite directions, wherever the
    // two points lie.
    target4 = {-1, 0, 0};
    target = {1, 0, 0};
    if (Object* start = back.get()) {
        target2 = start->position();
    } else {
        Log::warning("AIController on " + object().path() +
                     ": a patrol end point (targetobj) but no start (back)");
    }
    // Gets past walking's guard only while `turn` is true, as it is by default; otherwise no leg
    // is ever scheduled.
    walking();
    Log::info("walk on start");
}

// The two flags work as a handshake: each leg starts only if the other was in force, so a stray
// second call does nothing. With `pathdictance` 5, turning follows after 5 seconds and walking
// again after 10. Once the soldier is aware the guard returns without scheduling, which ends the
// chain.
void AIController::walking() {
    if (_isAware || !turn) return;
    walk = true;
    turn = false;
    Log::info("turn");
    // Refreshes the point the next leg looks at, so a moved end point is picked up at each change
    // of leg.
    if (Object* end = targetobj.get()) target3 = end->position();
    invoke("turning", pathdictance);
}

void AIController::turning() {
    if (_isAware || !walk) return;
    walk = false;
    turn = true;
    if (Object* start = back.get()) target2 = start->position();
    Log::info("walk");
    invoke("walking", pathdictance);
}

bool AIController::inSight(const Object& player) {
    auto* world = engine().subsystem<PhysicsWorld>();
    // Without a physics world nothing can block the view.
    if (!world) return true;
    const Vec3 from = topPoint(object());
    const Vec3 to = topPoint(player) - from;
    // The verdict rests on the hits up to the player: a ray just past him decides it, unless it meets
    // nothing at all; only then does the whole endless ray look for something beyond him.
    const float reach = to.length() + 1;
    for (const float length : {reach, PhysicsWorld::infinity}) {
        const int n = world->raycastNonAlloc(from, to, _hits.data(), kSightHits, length,
                                             PhysicsWorld::defaultRaycastLayers, QueryTriggers::Hit);
        // The two start values differ so that a lone hit decides correctly: only the player gives
        // d < 999999, true; only an obstacle gives 99999 < d, false. With the player at 8 and a
        // wall at 5, 8 < 5 is false and he is hidden.
        float toPlayer = 99999, toObstacle = 999999;
        for (int i = 0; i < n; ++i) {
            const RaycastHit& h = _hits[static_cast<std::size_t>(i)];
            const Object* o = h.object.get();
            const float d = distance(from, h.point);
            if (partOf(o, player)) {
                toPlayer = d;
            } else if (!partOf(o, object()) && !h.isTrigger) {
                // The soldier's own colliders and triggers do not block the view, though a trigger
                // on the player still counts as finding him.
                toObstacle = std::min(toObstacle, d);
            }
        }
        if (toPlayer < 99999 || toObstacle < 999999) return toPlayer < toObstacle;
    }
    return true;
}

void AIController::onFrame() {
    if (CharacterPack::of(engine()).gateClosed(engine())) return;
    // Awareness before this frame's noticing. It separates a player noticed just now, who starts
    // the delay, from a hit taken since the last frame, which leads straight to combat.
    const bool w = _isAware;
    auto* motor = getComponent<CharacterMotor>();
    if (!motor || !motor->isAlive) return;

    Object* player = _enemy.get();
    if (!player || !player->activeInHierarchy()) {
        const std::vector<PlayerController*> players = engine().findObjectsOfType<PlayerController>();
        if (!players.empty()) _enemy = players.front()->owner();
        player = _enemy.get();
        if (!player) return;
    }
    CharacterMotor* theirs = enemyMotor.get();
    // The motor is cached for one player and fetched anew when the enemy changes.
    if (!theirs || theirs->owner() != player) {
        theirs = player->getComponent<CharacterMotor>();
        enemyMotor = theirs;
    }
    if (!theirs || !theirs->isAlive) return;

    // Noticing. While the reaction delay runs, what the soldier sees does not cut it short; a hit does.
    const Vec3 d = player->position() - object().position();
    const float dist = d.length();
    if (!_isGettingAware) {
        if (dist < NoticeDistance && !theirs->isCrouching) {
            _isAware = true;
        } else if (dist < SightDistance && !_isAware) {
            // The angle is unsigned, so 160 degrees of view means up to 80 to either side. The ray
            // is cast only if this cheaper test passes.
            if (std::fabs(viewAngle(object().forward(), d)) <= FieldOfView / 2 && inSight(*player))
                _isAware = true;
        }
    }

    // The reaction delay.
    bool aware = _isAware;
    // With ReactionTime 0.25 and frames of 0.125 s, the noticing frame sets the timer, the next
    // two run it down to 0, and the third engages. The flag is lowered meanwhile, so the soldier
    // goes on patrolling.
    if (!_isGettingAware && !w && _isAware) {
        _reaction = ReactionTime;
        _isGettingAware = true;
        _isAware = false;
        aware = false;
    } else if (_isGettingAware) {
        if (_reaction > 0) {
            _reaction -= clock().deltaTime();
        } else {
            _isGettingAware = false;
            _isAware = true;
            aware = true;
        }
    }

    if (aware) {
        engage(*motor, w, dist);
    } else {
        patrol(*motor);
    }
}

void AIController::patrol(CharacterMotor& motor) {
    if (targetobj) {
        if (walk) {
            motor.inputMovement(target, 0.5f);
            motor.setLookTarget(target2);
        }
        if (turn) {
            motor.inputMovement(target4, 0.5f);
            motor.setLookTarget(target3);
        }
    }
    // An unaware soldier goes back to slot 0, but only on the ground.
    if (motor.currentWeapon != 0 && motor.isGrounded) motor.switchWeapon(0);
}

void AIController::engage(CharacterMotor& motor, bool wasAware, float dist) {
    const float dt = clock().deltaTime();
    // onFrame has made sure `_enemy` is set before calling this. The aim point lies 1 above the
    // player's position.
    const Vec3 aim = _enemy->position() + Vec3{0, 1, 0};
    if (!wasAware) {
        // The aim starts from the last chosen point and sweeps to the player instead of jumping.
        _currentTarget = _target;
        _target = aim;
        _targetDelay = ReactionTime;
    } else if (_targetDelay > 0) {
        _targetDelay -= dt;
    } else {
        // Between re-aims the point stays where the player was, so a moving player is shot at with
        // a lag.
        _target = aim;
        _targetDelay = ReactionTime;
    }

    // At 0.02 s a frame this closes 0.4 of the gap: 5 shrinks to 3, 1.8, 1.08, 0.65, then 0.39,
    // where it stops and firing is allowed. From 0.05 s a frame it covers the whole gap at once.
    if (distance(_target, _currentTarget) > 0.5f)
        _currentTarget = lerp(_currentTarget, _target, clamp01(20 * dt));
    if (Fire && distance(_target, _currentTarget) < 0.5f) motor.fireRequest = true;
    if (Look) {
        motor.setLookTarget(_currentTarget);
        motor.fireTarget = _currentTarget;
    }

    Vec3 h = _currentTarget - object().position();
    h.y = 0;
    h = h.normalized();
    // With the default 7 and 10: below 4.9 it backs off at full input, up to 7 at half, holds
    // until 10, closes in at half until 13 and at full from there. The distance is to the player
    // himself, while the direction follows the smoothed aim point.
    if (dist < 0.7f * MinStandDistance) {
        motor.inputMovement(h * -1.0f, 1);
    } else if (dist < MinStandDistance) {
        motor.inputMovement(h * -1.0f, 0.5f);
    } else if (dist < MaxStandDistance) {
        // Within its band the soldier holds its ground.
    } else if (dist >= 1.3f * MaxStandDistance) {
        motor.inputMovement(h, 1);
    } else {
        motor.inputMovement(h, 0.5f);
    }

    if (motor.currentWeapon != weapon && motor.isGrounded) motor.switchWeapon(weapon);
}

void AIController::OnHit() {
    // Only the hit that makes the soldier aware raises the alarm; later ones send nothing.
    if (_isAware) return;
    _isAware = true;
    const Value me = Value::of(&object());
    for (AIController* other : engine().findObjectsOfType<AIController>()) {
        if (other == this) continue;
        engine().sendMessage(other->owner(), "OnFriendHit", me);
    }
    if (FriendHurtDistance > 0) OnFriendHit(&object());
}

// Sets the flag without passing the message on, so an alarm reaches only soldiers near the one hit
// and does not spread from friend to friend.
void AIController::OnFriendHit(Object* friendHit) {
    if (!friendHit) return;
    if (distance(friendHit->position(), object().position()) < FriendHurtDistance) _isAware = true;
}

}  // namespace cb
