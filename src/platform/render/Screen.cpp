/*
 * Keeps an engine's screen state in its context and tidies incoming sizes, dpi, frame-rate caps
 * and resolution lists before storing them.
 */
#include "platform/render/Screen.h"

#include <algorithm>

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

void Screen::requestDisplay(const DisplayMode& mode) {
    display_ = mode;
    display_.frameRateCap = std::max(0, mode.frameRateCap);
    // Counted even when the mode equals the last one, so asking again is still a new request.
    ++requests_;
}

void Screen::setResolutions(std::vector<Resolution> sizes) {
    std::erase_if(sizes, [](const Resolution& r) { return r.width <= 0 || r.height <= 0; });
    std::sort(sizes.begin(), sizes.end(), [](const Resolution& a, const Resolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // unique drops equal neighbours only, so the sort has to come first.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    if (!sizes.empty()) resolutions_ = std::move(sizes);
}

}  // namespace cb
