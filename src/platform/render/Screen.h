#pragma once
// The size of the screen the game draws to, in pixels. The desktop backend keeps it in step with the
// window's drawable; headless runs keep a fixed virtual size so layouts and hit tests still work.
namespace cb {

struct Screen {
    static int width();
    static int height();
    static float dpi();
    static void setSize(int width, int height);
    static void setDpi(float dpi);
};

}  // namespace cb
