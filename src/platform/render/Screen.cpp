#include "platform/render/Screen.h"

namespace cb {
namespace {
int gWidth = 1280;
int gHeight = 720;
float gDpi = 96;
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}
float Screen::dpi() {
    return gDpi;
}

void Screen::setSize(int width, int height) {
    gWidth = width > 0 ? width : 1;
    gHeight = height > 0 ? height : 1;
}

void Screen::setDpi(float dpi) {
    gDpi = dpi > 0 ? dpi : 96;
}

}  // namespace cb
