#pragma once
// The character pack's player controller: reads the player's actions from the input through its
// binding table, with the player's remaps and look settings (PlayerInput) over it, and drives the
// motor on the same object, relative to the third-person camera that follows it. While the pack's gate is
// closed nothing reaches the motor. In play (gate open, time running) mouse look holds the pointer; a mouse
// press that lands on a widget (the pause button, a dialog's) is the widget's and does not fire.
#include <string>
#include <vector>

#include "platform/character/InputBinding.h"
#include "platform/character/PlayerActions.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"

namespace cb {

class CharacterMotor;
class ThirdPersonCamera;

class PlayerController : public Component {
  public:
    // The binding table; empty means defaultBindings(). Call rebind() after changing it in play (the
    // player's remaps rebind by themselves).
    std::vector<InputBinding> bindings;
    // The pause action presses this button (the scene's pause button), as a tap would.
    Ref<Button> pauseButton;
    // Mouse look holds the pointer while the player is in control.
    bool capturePointer = true;
    // How far ahead the character aims when the camera's view meets nothing.
    float aimRange = 200;

    static void describe(Type<PlayerController>& t);

    void onStart() override;
    void onFrame() override;
    void onDisable() override;
    void rebind();

    const PlayerActions& actions() const { return actions_; }
    // Where the camera's view meets the world (or aimRange along it): the fire target.
    Vec3 aimPoint() const { return aimPoint_; }

  private:
    ThirdPersonCamera* camera();
    void drive(CharacterMotor& motor, ThirdPersonCamera* cam);
    void switchWeapons(CharacterMotor& motor);
    bool pressOnWidget(const Input& input) const;

    PlayerActions actions_;
    bool bound_ = false;
    std::uint64_t boundVersion_ = 0;
    bool crouching_ = false;
    bool mouseOnWidget_ = false;
    Vec3 aimPoint_;
    Ref<ThirdPersonCamera> camera_;
};

}  // namespace cb
