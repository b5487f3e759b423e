#pragma once
// What the player's binding table says the bot's keys and mouse do: how far the mouse turns the view,
// and which keys crouch, jump and take a weapon slot in hand.
#include "platform/engine/Input.h"

namespace cb {

class PlayerController;

struct BotKeys {
    // Degrees the view turns per pixel of mouse movement, across and up; 0 when the mouse does not look.
    float degreesPerPixelX = 0, degreesPerPixelY = 0;
    Key crouch = Key::None;
    Key jump = Key::None;
    // The keys that take slots 1 to 3 in hand, and the one that takes the next slot.
    Key slot[4] = {Key::None, Key::None, Key::None, Key::None};
    Key nextWeapon = Key::None;

    static BotKeys of(const PlayerController& controller);
    bool mouseLooks() const { return degreesPerPixelX != 0 && degreesPerPixelY != 0; }
};

}  // namespace cb
