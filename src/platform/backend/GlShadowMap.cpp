/*
 * Keeps a depth texture with the shadow cascades in a row, and the frame buffer for drawing into
 * it. A successful ensure() has to come before begin(), which remembers the caller's frame buffer
 * and viewport; beginCascade() then moves the viewport from tile to tile, and end() puts the
 * remembered state back.
 */
#include "platform/backend/GlShadowMap.h"

#include <epoxy/gl.h>

namespace cb {

GlShadowMap::~GlShadowMap() {
    release();
}

void GlShadowMap::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    // Zeroed names make a second release harmless and make the next ensure() build afresh.
    framebuffer_ = texture_ = 0;
    resolution_ = cascades_ = 0;
}

bool GlShadowMap::ensure(int resolution, int cascades) {
    if (texture_ && resolution == resolution_ && cascades == cascades_) return true;
    release();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Three cascades of 1024 texels, for example, make a texture 3072 wide and 1024 high.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution * cascades, resolution, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a comparing depth texture blends the four nearest comparisons.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A look-up compares the given depth with the stored one and passes where it is less or equal,
    // that is, where nothing nearer to the light was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The caller's frame buffer may not be number 0, so it is asked for and bound again, even when
    // the check fails.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    // With no colour attachment, desktop GL can call the frame buffer incomplete unless its draw
    // and read buffers are set to none.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        release();
        return false;
    }
    resolution_ = resolution;
    cascades_ = cascades;
    return true;
}

void GlShadowMap::begin() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width(), resolution_);
    // glClear obeys the depth mask: with depth writes left off by an earlier pass, the old depths
    // would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlShadowMap::beginCascade(int index) {
    // At 1024 texels, cascade 2 starts at x = 2048.
    glViewport(index * resolution_, 0, resolution_, resolution_);
}

void GlShadowMap::end() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
}

}  // namespace cb
