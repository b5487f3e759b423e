#pragma once
// The bot's eyes and trigger finger. It sees what a player sees from the camera: a soldier or a target
// counts as in sight when the first thing on the line from the camera to it is part of it. It aims by
// moving the mouse (by the sensitivity in the player's binding table) until the view lies on the aim
// point, holds the aim button while it fights, and fires while the view, and the line from the
// muzzle, are on the target.
#include <vector>

#include "autoplay/BotKeys.h"
#include "platform/engine/Engine.h"

namespace cb {

class BotInput;
class Turret;
class CharacterMotor;

class BotGunner {
  public:
    explicit BotGunner(Engine& engine) : engine_(engine) {}

    // What the mouse and the weapon keys do.
    void learn(const BotKeys& keys) { keys_ = keys; }
    // The weapon slot for a foe this far: the launcher at range, else the rifle, else any weapon.
    int slotFor(const CharacterMotor& motor, float distance) const;
    // Takes that slot in hand with its key (hands may be empty: a character who has just secured
    // something carries and holds nothing); true once its weapon is in hand.
    bool wield(const Object& player, int slot, BotInput& hands);

    // The point to shoot at: a mission target among the object's parts, else the middle of its first
    // solid collider (a soldier's chest), else its position.
    static Vec3 aimPointOf(const Object& target);
    // A foe that fights: an active soldier (an AI controller and a living motor), or an active gun on a
    // swivel (a turret, a tank) that has hit points left.
    static bool fighting(const Object& foe);
    static bool isSoldier(const Object& o);
    // The foe knows of the player and fights it (an aware soldier, a gun that has it in its sights).
    static bool fightsThePlayer(const Object& foe);
    // The swivelling gun of a turret or a tank, or null.
    static Turret* gunOf(const Object& o);

    // The first thing on the line from `from` to `point` is part of `target` (the player's own parts,
    // triggers and nothing at all aside).
    bool clearLine(Vec3 from, Vec3 point, const Object& target, const Object& player) const;
    // The same, or the first thing lies within `slack` of the point (a blast catches the target).
    bool clearShot(Vec3 from, Vec3 point, const Object& target, const Object& player, float slack) const;
    // Whether the soldier can be seen: from the camera, or from the character's eyes.
    bool inView(const Object& player, const Object& camera, const Object& soldier) const;
    // The nearest fighting soldier within `range` in view, or null. The one it last gave
    // stays the answer while it fights and has not been out of sight for long, so the view does not
    // swing between two soldiers (the camera moves with the aim, and with it what can be seen).
    Object* threat(const Object& player, const Object& camera, float range);
    // The foes of the scene that still fight, nearest to `from` first (looked up every few frames).
    const std::vector<Object*>& soldiers(Vec3 from);

    // Turns the view toward the target's aim point and fires when on it; true while the view is on it.
    // firing() says whether it fired this frame.
    bool engage(const Object& player, const Object& camera, const Object& target, BotInput& hands);
    // Lets go of the trigger and the aim button.
    void holdFire(BotInput& hands);
    bool firing() const { return firing_; }

  private:
    Engine& engine_;
    BotKeys keys_;
    bool firing_ = false;
    double armedAt_ = -1;
    Ref<Object> foe_;
    double foeLost_ = -1;
    std::vector<Ref<Object>> soldiers_;
    std::vector<Object*> alive_;
    long long soldiersFrame_ = -1000;
};

}  // namespace cb
