#pragma once
// What a character motor holds in its weapon slots. The motor only asks; the weapon keeps its own rate
// of fire, magazine, reload and effects. Concrete weapons (hit-scan guns, rocket launchers) derive.
//
// A weapon is in hand from the start (a turret's gun, a fixture's), so it works without a motor. A motor
// times the draw itself (drawTime) and tells the weapon once it is in hand.
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"

namespace cb {

class AudioSystem;
class PhysicsWorld;

class Weapon : public Component {
  public:
    // Seconds from taking the weapon in hand until it can fire; the motor's weapon change lasts this long.
    float drawTime = 0.3f;

    // The character holding the weapon (set by the motor when it takes the weapon in hand).
    Ref<Object> holder;

    // Where shots leave; unset: the weapon's own object.
    Ref<Object> muzzle;
    float fireRate = 8;  // shots per second
    std::int32_t magazineSize = 30;
    std::int32_t ammo = 30;  // rounds left in the magazine
    // Rounds carried besides the magazine; a reload takes what the magazine lacks from them. -1: no end
    // to them (soldiers, turrets).
    std::int32_t reserve = -1;
    float reloadTime = 1.5f;
    // Starts a reload by itself when the magazine runs dry.
    bool autoReload = true;
    AssetRef<AudioClip> shotSound;
    AssetRef<AudioClip> reloadSound;
    float volume = 1;

    static void describe(Type<Weapon>& t);

    // Asked by the motor in a frame in which its fire request is set and the weapon is in hand. Fires
    // toward `target` (a world point) when the weapon is ready; true when a shot or projectile left.
    virtual bool fire(const Vec3& target) {
        (void)target;
        return false;
    }
    // Told when the motor has the weapon in hand (true, after its draw) or puts it away (false).
    // Putting it away breaks off a reload; a weapon put away does not fire.
    virtual void setHeld(bool held);

    // Scene bindings and scenarios: a shot straight out of the muzzle, or at an object's position.
    void Fire();
    void FireAt(Object* target);
    // Refills the magazine from the reserve after reloadTime; ignored while reloading, with a full
    // magazine or with nothing left in reserve.
    void Reload();

    bool isHeld() const { return held_; }
    bool isReloading() const { return reloading_; }
    // In hand, not reloading, a round left and the last shot far enough back.
    bool ready() const;
    Vec3 muzzlePosition() const;
    // Whom a hit is put down to: the holder, or the weapon itself when nobody holds it.
    Object* attacker() const;
    // The holder, the weapon and everything under them: what the weapon's own shots never hit.
    bool isOwnPart(const Object* o) const;

    void onFrame() override;

  protected:
    // Spends a round if the weapon is ready and books the next shot; false (perhaps starting a reload
    // of an empty magazine) when it is not.
    bool takeRound();
    double now() const { return engine().time().time; }
    // The engine's physics world and sound, looked up once: they live as long as the engine.
    PhysicsWorld* physics() const;
    AudioSystem* audio() const;
    void playSound(const AssetRef<AudioClip>& clip, Vec3 at, float volumeScale = 1) const;

  private:
    bool held_ = true;
    bool reloading_ = false;
    double nextShot_ = -1;
    double reloadDone_ = 0;
    mutable PhysicsWorld* physics_ = nullptr;
    mutable AudioSystem* audio_ = nullptr;
    mutable bool lookedUp_ = false;
};

}  // namespace cb
