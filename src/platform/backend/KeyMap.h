#pragma once
// SDL key and controller codes to the engine's key numbering.
#include <SDL.h>

#include "platform/engine/Input.h"

namespace cb {

// By the key's symbol; a key without one of ours is taken by its place on the keyboard (a phone's back
// key may come with the back scancode alone).
Key keyFromSdl(SDL_Keycode key, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN);
// Controller buttons in the usual pad order: A, B, X, Y, left and right shoulder, back, start, left
// and right stick, guide, then the d-pad up, down, left, right.
Key keyFromController(Uint8 button);
// The named axis a controller axis sets and its value: the sticks "Horizontal" / "Vertical" (left) and
// "Look X" / "Look Y" (right), up and right positive, with a dead zone; the triggers "Trigger Left" /
// "Trigger Right" from 0 to 1. Null for an axis the game does not read.
const char* controllerAxisName(Uint8 axis);
float controllerAxisValue(Uint8 axis, Sint16 raw);

}  // namespace cb
