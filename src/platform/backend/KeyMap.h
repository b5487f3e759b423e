#pragma once
// SDL key and controller codes to the engine's key numbering.
#include <SDL.h>

#include "platform/engine/Input.h"

namespace cb {

Key keyFromSdl(SDL_Keycode key);
// Controller buttons in the usual pad order: A, B, X, Y, left and right shoulder, back, start, left
// and right stick, guide, then the d-pad up, down, left, right.
Key keyFromController(Uint8 button);

}  // namespace cb
