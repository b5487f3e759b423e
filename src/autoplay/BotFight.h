#pragma once
// The bot's fighting, whatever the goal: it shoots at the foes it sees while the walk goes on, holds its
// ground crouched to shoot at what it can hit from there, and, under fire from too many at once, takes
// cover where none of them sees it and comes out again once they have lost it for a while.
#include <vector>

#include "autoplay/BotCover.h"
#include "autoplay/BotGunner.h"
#include "autoplay/BotKeys.h"
#include "autoplay/BotWalker.h"

namespace cb {

class BotInput;

class BotFight {
  public:
    BotFight(Engine& engine, BotInput& hands);

    void learn(const BotKeys& keys);
    // Out of any cover (a respawn, a new scene).
    void reset();
    // After the frame's play: crouches or stands as the frame's fighting wanted it.
    void endFrame(Object& player, bool going);

    // On the way: shoots at the nearest foe in view; true while it has one.
    bool onTheWay(Object& player, Object* camera);
    // Shoots at the foe from where the player stands, crouched; false when there is no point holding the
    // ground (no shot has gone out for a while) and the player should close in.
    bool holdAndShoot(Object& player, Object& camera, const Object& foe);
    // Under fire from too many: into cover nearby, and out once they have lost the player for a while.
    // True while it hides or goes into hiding (the stick is its own then).
    bool takeCover(Object& player, Object* camera);

    Object* threat(const Object& player, const Object& camera, float range);
    void holdFire();
    // The foe it last shot at.
    const Object* lastFoe() const { return lastFoe_.get(); }
    BotGunner& gunner() { return gunner_; }

  private:
    void aimAt(Object& player, Object& camera, const Object& foe);
    void crouch(Object& player, bool want);

    Engine& engine_;
    BotInput& hands_;
    BotGunner gunner_;
    BotCover cover_;
    // Its own legs to the cover, so the goal's walk keeps its plan.
    BotWalker walker_;
    BotKeys keys_;
    Ref<Object> lastFoe_;
    double engagedSince_ = 0, lastFired_ = -100, crouchPressed_ = -100;
    bool crouchWanted_ = false, standToShoot_ = false;
    std::vector<Ref<Object>> foes_;
    int seenBy_ = 0;
    bool hiding_ = false;
    Vec3 coverSpot_;
    double coverLooked_ = -100, coverSought_ = -100, hidingSince_ = 0, lastSeen_ = -100, noCoverUntil_ = -100;
    double healthAt_ = -100;
    float healthBefore_ = 1, healthNow_ = 1;
};

}  // namespace cb
