#pragma once
// The sun's shadow map: one depth texture holding the cascades side by side, each `resolution` texels
// square, read through a comparing sampler (so every look-up is already a 2x2 percentage-closer
// filter) and drawn into through a depth-only frame buffer. Within OpenGL ES 3.0: a 24-bit depth
// texture, no colour target. Needs a current GL context for its whole life.
namespace cb {

class GlShadowMap {
  public:
    GlShadowMap() = default;
    ~GlShadowMap();
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;

    // Makes (or remakes) the texture for this many cascades of this size; false when the context
    // cannot have the frame buffer.
    bool ensure(int resolution, int cascades);
    // Binds the frame buffer and clears the whole texture; then each cascade is drawn into its tile.
    void begin();
    void beginCascade(int index);
    // Back to the frame buffer and viewport in use before begin().
    void end();

    unsigned texture() const { return texture_; }
    int resolution() const { return resolution_; }
    int cascades() const { return cascades_; }
    int width() const { return resolution_ * cascades_; }

  private:
    void release();

    unsigned texture_ = 0, framebuffer_ = 0;
    int resolution_ = 0, cascades_ = 0;
    int previousFramebuffer_ = 0;
    int previousViewport_[4] = {};
};

}  // namespace cb
