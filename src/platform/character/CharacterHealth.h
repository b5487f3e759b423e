#pragma once
// The character pack's health: current and maximum health, regained at a steady rate.
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace cb {

class CharacterHealth : public Component {
  public:
    float health = 300;
    float maxHealth = 4000;
    // Health regained per second of game time.
    float regeneration = 0;
    // Shows current / maximum as its fill amount; may be unset.
    Ref<Image> healthBar;

    static void describe(Type<CharacterHealth>& t);
    void onLateFrame() override;
};

}  // namespace cb
