#include "autoplay/BotFight.h"

#include "autoplay/BotText.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"

namespace cb {
namespace {

// Foes farther than this are left alone on the way; from cover, those this near are shot at.
constexpr float kFightRange = 40;
constexpr float kShootRange = 45;
// A foe that cannot be hit from where the player holds its ground (a rail in front of the gun) is given
// this long, and crouching this long without a shot, before the player moves or stands.
constexpr double kHoldWithoutShots = 2;
constexpr double kCrouchBlocked = 0.5;
// Cover: who counts (those fighting the player this near), how often they are counted, how far a spot
// may be, how long the walk there may take, and how long out of everyone's sight before going on.
constexpr float kCoverRange = 45;
constexpr double kCoverLook = 0.25;
constexpr double kCoverWalk = 4;
constexpr double kOutOfSight = 3;
// Under fire: this much of the health bar lost within the last two windows of this many seconds.
constexpr double kHealthWindow = 1;
constexpr float kHurt = 0.04f;

}  // namespace

BotFight::BotFight(Engine& engine, BotInput& hands)
    : engine_(engine), hands_(hands), gunner_(engine), cover_(engine), walker_(engine) {}

void BotFight::learn(const BotKeys& keys) {
    keys_ = keys;
    gunner_.learn(keys);
}

void BotFight::reset() {
    hiding_ = false;
    walker_.reset();
}

void BotFight::holdFire() {
    gunner_.holdFire(hands_);
}

Object* BotFight::threat(const Object& player, const Object& camera, float range) {
    return gunner_.threat(player, camera, range);
}

void BotFight::endFrame(Object& player, bool going) {
    crouch(player, going && crouchWanted_);
    crouchWanted_ = false;
}

bool BotFight::onTheWay(Object& player, Object* cam) {
    const Object* foe = cam ? gunner_.threat(player, *cam, kFightRange) : nullptr;
    if (!foe || !cam) {
        gunner_.holdFire(hands_);
        return false;
    }
    aimAt(player, *cam, *foe);
    return true;
}

bool BotFight::holdAndShoot(Object& player, Object& cam, const Object& foe) {
    aimAt(player, cam, foe);
    const double now = engine_.time().time;
    if (gunner_.firing()) lastFired_ = now;
    // Worth holding the ground while the shots go out, and for a moment to take aim; a foe that cannot
    // be hit from here (a rail in front of the gun) is walked up to.
    if (now - engagedSince_ > kHoldWithoutShots && now - lastFired_ > kHoldWithoutShots) return false;
    hands_.stick(0, 0);
    // Crouched while the shots go out; standing again if crouching puts something in front of the gun.
    const auto* motor = player.getComponent<CharacterMotor>();
    if (motor && motor->isCrouching && !gunner_.firing() && now - lastFired_ > kCrouchBlocked)
        standToShoot_ = true;
    crouchWanted_ = !standToShoot_;
    return true;
}

bool BotFight::takeCover(Object& player, Object* cam) {
    const double now = engine_.time().time;
    if (now - coverLooked_ >= kCoverLook) {
        coverLooked_ = now;
        foes_.clear();
        for (Object* s : cover_.fighting(player, kCoverRange)) foes_.emplace_back(s);
        seenBy_ = cover_.seenBy(player, cover_.fighting(player, kCoverRange));
        if (seenBy_ > 0) lastSeen_ = now;
    }
    const auto* health = player.getComponent<CharacterHealth>();
    const float left = health ? health->fraction() : 1.0f;
    // Under fire: the health bar went down lately.
    if (now - healthAt_ >= kHealthWindow) {
        healthBefore_ = healthNow_;
        healthNow_ = left;
        healthAt_ = now;
    }
    const bool hurt = healthBefore_ - left >= kHurt;
    const bool pressed =
        hurt && (seenBy_ >= 3 || (seenBy_ >= 2 && left < 0.5f) || (seenBy_ >= 1 && left < 0.25f));
    if (!hiding_) {
        if (!pressed || now - coverSought_ < 1.0 || now < noCoverUntil_) return false;
        coverSought_ = now;
        std::vector<Object*> foes;
        for (const Ref<Object>& f : foes_) {
            if (Object* o = f.get()) foes.push_back(o);
        }
        const std::optional<Vec3> spot = cover_.find(player, foes, kCoverRange / 3);
        if (!spot) return false;
        hiding_ = true;
        coverSpot_ = *spot;
        hidingSince_ = now;
        walker_.reset();
        botSays(engine_, "takes cover at " + showPoint(*spot) + ": " + std::to_string(seenBy_) +
                             " soldiers see the player at " + showPoint(player.position()));
    }
    const bool there = flatDistance(player.position(), coverSpot_) <= 0.6f;
    if (there) {
        // Out of sight: whoever comes round the corner is shot at, crouched.
        Object* foe = cam ? gunner_.threat(player, *cam, kShootRange) : nullptr;
        if (!foe || !holdAndShoot(player, *cam, *foe)) {
            gunner_.holdFire(hands_);
            hands_.stick(0, 0);
            crouchWanted_ = true;
        }
        // Found again (they moved round): somewhere else. Nobody has seen it for a while: back to it.
        if ((seenBy_ >= 2 && now - hidingSince_ > 1.5) || now - lastSeen_ > kOutOfSight) {
            hiding_ = false;
            walker_.reset();
        }
        // Shot at in cover by one it cannot hit back: this cover is no good; fight it out in the open a
        // while before looking for another.
        if (seenBy_ >= 1 && now - hidingSince_ > kCoverWalk && now - lastFired_ > kHoldWithoutShots) {
            hiding_ = false;
            noCoverUntil_ = now + kCoverWalk;
            walker_.reset();
        }
        return true;
    }
    onTheWay(player, cam);
    Stride stride;
    switch (walker_.walk(player, coverSpot_, 0.5f, &stride)) {
        case BotWalker::State::Walking:
            hands_.steer(stride, cam ? cam->forward() : Vec3::forward(), keys_.jump);
            break;
        case BotWalker::State::Arrived:
            hands_.stick(0, 0);
            break;
        case BotWalker::State::AtLift:
        case BotWalker::State::Stuck:
            // No way into that cover after all: fight where it stands.
            hiding_ = false;
            walker_.reset();
            return false;
    }
    if (now - hidingSince_ > kCoverWalk) {
        // It cannot get there: no more cover for a while.
        hiding_ = false;
        noCoverUntil_ = now + 2 * kCoverWalk;
        walker_.reset();
    }
    return true;
}

void BotFight::crouch(Object& player, bool want) {
    const auto* motor = player.getComponent<CharacterMotor>();
    if (!motor || motor->isCrouching == want || keys_.crouch == Key::None) return;
    // The key toggles; once pressed, wait for the motor to answer before pressing again.
    const double now = engine_.time().time;
    if (now - crouchPressed_ < 0.3) return;
    crouchPressed_ = now;
    hands_.press(keys_.crouch);
}

void BotFight::aimAt(Object& player, Object& cam, const Object& foe) {
    if (lastFoe_.get() != &foe) {
        lastFoe_ = &foe;
        engagedSince_ = engine_.time().time;
        standToShoot_ = false;
        botSays(engine_, "shoots at " + foe.path() + ", " +
                             std::to_string(static_cast<int>(distance(foe.position(), player.position()))) +
                             " m away");
    }
    gunner_.engage(player, cam, foe, hands_);
}

}  // namespace cb
