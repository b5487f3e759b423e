#include "platform/render/Screen.h"

#include "platform/engine/Engine.h"

namespace cb {

Screen& Screen::of(const Engine& engine) {
    return engine.context<Screen>();
}

void Screen::setSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void Screen::setDpi(float dpi) {
    dpi_ = dpi > 0 ? dpi : 96;
}

}  // namespace cb
