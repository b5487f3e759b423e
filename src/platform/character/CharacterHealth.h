#pragma once
// The character pack's health: current and maximum health, regained at a steady rate after the frame's
// updates. A hit arrives as the message "OnHit" with its HitInfo; at zero or below the pack's hooks
// route the death (by default "OnDead" to this object), on every such hit, so a character already dead
// hears it again and its motor shrugs it off.
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace cb {

struct HitInfo;

class CharacterHealth : public Component {
  public:
    float health = 300;
    float maxHealth = 4000;
    // Health regained per second of game time.
    float regeneration = 0;
    // Shows current / maximum as its fill amount; may be unset.
    Ref<Image> healthBar;
    // A bar whose local scale x shows current / maximum (y and z become 1); may be unset.
    Ref<Object> bar;

    static void describe(Type<CharacterHealth>& t);
    void onLateFrame() override;
    void OnHit(const HitInfo& hit);
    float fraction() const { return maxHealth != 0 ? health / maxHealth : 0; }
};

}  // namespace cb
