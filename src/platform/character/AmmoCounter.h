#pragma once
// The HUD's count of rounds for the weapon the player has chosen: its magazine and its reserve,
// "24 / 210" ("24 / ∞" when the reserve has no end), the reloading text while it reloads, nothing
// with empty hands. It reads `motor`, or, unset, the motor of the scene's active player, after the
// motors' own late step, and shows it in the Text on its own object, in `lowColor` once the magazine
// is down to a quarter or less.
#include <string>

#include "platform/character/CharacterMotor.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

class AmmoCounter : public Component {
  public:
    Ref<CharacterMotor> motor;
    std::string reloadingText = "RELOADING";
    Color lowColor{1, 0.38f, 0.28f, 1};

    static void describe(Type<AmmoCounter>& t);
    void onStart() override;
    void onLateFrame() override;

    // What the counter shows for this weapon: "" for none.
    std::string textFor(const Weapon* weapon) const;

  private:
    CharacterMotor* watched();

    Ref<Text> text_;
    Color normal_ = Color::white();
    Ref<CharacterMotor> player_;
    double nextLook_ = 0;  // unscaled time of the next look for a player, while there is none
};

}  // namespace cb
