/*
 * Reads a controller's binding table, or the default one when it has none, into the few keys and
 * mouse factors the bot needs.
 */
#include "autoplay/BotKeys.h"

#include <string>

#include "platform/character/PlayerController.h"

namespace cb {

BotKeys BotKeys::of(const PlayerController& controller) {
    BotKeys k;
    const std::vector<InputBinding>& table =
        controller.bindings.empty() ? defaultBindings() : controller.bindings;
    // The first binding in the table wins; later ones for the same action are ignored.
    const auto first = [](Key& into, Key key) {
        if (into == Key::None) into = key;
    };
    for (const InputBinding& b : table) {
        if (b.key == Key::None) {
            // The input gives the mouse's movement in tenths of a pixel on these axes.
            if (b.action == "Look" && b.axis == "Mouse X" && b.scale.x != 0 && k.degreesPerPixelX == 0)
                k.degreesPerPixelX = b.scale.x * 0.1f;
            // A scale of 2 gives 0.2 degrees per pixel; a zero scale is passed over so a later
            // binding can still supply the factor.
            if (b.action == "Look" && b.axis == "Mouse Y" && b.scale.y != 0 && k.degreesPerPixelY == 0)
                k.degreesPerPixelY = b.scale.y * 0.1f;
            continue;
        }
        if (b.action == "Crouch") first(k.crouch, b.key);
        if (b.action == "Jump") first(k.jump, b.key);
        if (b.action == "WeaponNext") first(k.nextWeapon, b.key);
        for (int s = 1; s <= 3; ++s) {
            if (b.action == "Weapon" + std::to_string(s)) first(k.slot[s], b.key);
        }
    }
    return k;
}

}  // namespace cb
