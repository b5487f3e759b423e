#pragma once

namespace cb {
// Registers the widgets (canvas, rect transform, image, text, button, slider, scrollbar), their
// enumerations and the font loader, once.
void registerUiTypes();
}  // namespace cb
