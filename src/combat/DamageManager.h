#pragma once
// Hit points of vehicles, turrets, enemy objects and the player, by the tag of the object it sits on.
// Attackers deliver ApplyDamage(int); each hit plays one of the hit sounds and shrinks a bar. The player
// draws on one pool shared by the whole process (plHP), and its death fails the mission at once; any
// other object's death hands it to the destructible-target handler, which blows it up.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"

namespace cb {

class DamageManager : public Component {
  public:
    // What a fresh pool holds: at process start, at the start of each mission and on a respawn in place.
    static constexpr std::int32_t kPlayerPool = 8000;
    // The player's pool, one for the whole process.
    static inline std::int32_t plHP = kPlayerPool;

    // One of these is played per hit, picked at random.
    std::vector<AssetRef<AudioClip>> HitSound;
    Ref<Object> Effect;
    // A non-player's bar: its local scale x comes down with each hit.
    Ref<Object> heath_bar;
    // The player's bar: an object with a fill image.
    Ref<Object> plbar;
    std::int32_t HP = 200;

    static void describe(Type<DamageManager>& t);
    // A fresh pool for the player (a mission starts, or the player respawns in place); the player's bars
    // in `engine` show it full again.
    static void restorePlayerPool(Engine& engine);

    void onStart() override;
    void onEnable() override;

    void ApplyDamage(std::int32_t damage);
    bool armed() const { return checkonetime; }

  private:
    void Dead();
    void playerDied();
    Routine removeDeadPlayer(std::int32_t life);

    bool checkonetime = false;
    double dmgvalue = 0;
    double dmgvalue_all = 0;
    double dmgvalue_tank = 0;
    // Bumped by every fresh pool: a removal that was due for an earlier life leaves the player be.
    std::int32_t life_ = 0;
};

}  // namespace cb
