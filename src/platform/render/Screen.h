#pragma once
// The size of the screen an engine draws to, in pixels (Screen::of(engine)). The desktop backend keeps
// it in step with the window's drawable; headless runs keep a fixed virtual size so layouts and hit
// tests still work.
namespace cb {

class Engine;

class Screen {
  public:
    static Screen& of(const Engine& engine);

    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    void setSize(int width, int height);
    void setDpi(float dpi);

  private:
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 96;
};

}  // namespace cb
