#pragma once
// The character pack's AI controller: an enemy soldier that patrols between two points until it notices
// the player (by distance, field of view and line of sight), then, after a reaction delay, turns, aims,
// fires and keeps its distance. It drives the soldier only through the soldier's motor: movement input,
// look target, fire request and target, weapon slot. The mission handler tunes its five distances per
// mission. It stands still while the pack's gate is closed; a dead soldier does nothing.
//
// A hit ("OnHit") makes an unaware soldier aware at once and tells every other soldier ("OnFriendHit"
// with the one hit); those within their own friend-hurt distance of it become aware too.
#include <array>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

class CharacterMotor;

class AIController : public Component {
  public:
    static constexpr int kSightHits = 64;

    // The weapon slot the soldier takes in hand while aware.
    std::int32_t weapon = 0;
    // While aware: turn toward the aim point, and be allowed to fire.
    bool Look = false;
    bool Fire = false;
    // A navigation agent for later paths; nothing reads it yet.
    Ref<Component> agent;
    // The patrol: `target` is the way the outward leg walks, looking at `target2` (the start point);
    // the return leg walks along `target4`, looking at `target3` (the end point).
    Vec3 target{1, 0, 0};
    Vec3 target2;
    Vec3 target3;
    Vec3 target4{-1, 0, 0};
    // The patrol's end and start points; without `targetobj` the soldier stands.
    Ref<Object> targetobj;
    Ref<Object> back;
    // Which leg is in force.
    bool walk = false;
    bool turn = true;
    // Seconds per patrol leg.
    float pathdictance = 0;
    // Seconds between noticing and acting, and between re-aims.
    float ReactionTime = 0.3f;
    float TargetRadius = 1;
    // Within this distance, inside the field of view and in sight, the player is seen.
    float SightDistance = 20;
    // Within this distance a player who is not crouching is noticed at once.
    float NoticeDistance = 6;
    // A hit on another soldier within this distance makes this one aware.
    float FriendHurtDistance = 12;
    // Nearer than this the soldier backs away; farther than the maximum it closes in.
    float MinStandDistance = 7;
    float MaxStandDistance = 10;
    // Full view angle, degrees.
    float FieldOfView = 160;

    static void describe(Type<AIController>& t);

    void onCreate() override;
    void onFrame() override;

    void OnHit();
    void OnFriendHit(Object* friendHit);
    // The two patrol legs; each schedules the other by name.
    void walking();
    void turning();

    bool isAware() const { return _isAware; }
    bool isGettingAware() const { return _isGettingAware; }
    // The aim point chosen at the last re-aim, and the one that follows it smoothly.
    Vec3 aimTarget() const { return _target; }
    Vec3 currentAim() const { return _currentTarget; }
    Object* enemy() const { return _enemy.get(); }
    // Whether the ray from this soldier's top point finds `player` before anything else (the sight test).
    bool inSight(const Object& player);

  private:
    void patrol(CharacterMotor& motor);
    void engage(CharacterMotor& motor, bool wasAware, float distanceToPlayer);

    bool _isAware = false;
    Vec3 _target;
    Vec3 _currentTarget;
    float _targetDelay = 0;
    Ref<Object> _enemy;
    float _reaction = 0;
    bool _isGettingAware = false;
    std::array<RaycastHit, kSightHits> _hits{};
    Ref<CharacterMotor> enemyMotor;
};

}  // namespace cb
