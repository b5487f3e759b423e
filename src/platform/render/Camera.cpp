/*
 * Keeps the enabled cameras in a roster and converts between world space and screen pixels. The
 * matrices are worked out on each call from the object's pose, the public fields and the screen's
 * size, so a change to any of them shows at the next call. screenPointToRay() inverts the same
 * view and projection that worldToScreenPoint() applies one after the other.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Roster.h"
#include "platform/render/Screen.h"

namespace cb {

void Camera::describe(Type<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize);
}

void Camera::onEnable() {
    Roster<Camera>::add(this);
}
void Camera::onDisable() {
    Roster<Camera>::remove(this);
}

Camera* Camera::main(const Engine& engine) {
    for (Camera* c : Roster<Camera>::of(engine)) {
        if (c->object().compareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras(const Engine& engine) {
    // Sorting a copy leaves the roster in its own order, which main() relies on to find the first
    // match.
    std::vector<Camera*> list = Roster<Camera>::of(engine);
    std::stable_sort(list.begin(), list.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return list;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::of(engine()).width()) /
           static_cast<float>(Screen::of(engine()).height());
}

Mat4 Camera::viewMatrix() const {
    return Mat4::view(object().position(), object().rotation());
}

// At 60 degrees the tangents cancel and the plain distance remains. At 30 degrees a point 20 away
// counts as about 9.3, and with a scale of 2 as about 4.6. An orthographic view ignores the
// distance: size 5 gives about 8.7 everywhere.
float Camera::levelDistance(Vec3 world, float scale) const {
    const float tan30 = std::tan(30 * kDeg2Rad);
    const float seen = orthographic
                           ? std::fabs(orthographicSize) / tan30
                           : distance(world, object().position()) *
                                 std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad) / tan30;
    return scale > 1e-6f ? seen / scale : seen;
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        // Both are half extents: size 5 at an aspect of 1.6 shows 16 by 10 units.
        const float h = orthographicSize, w = h * aspect();
        return Mat4::orthographic(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    // The view is applied separately because the camera-space z is returned as the depth.
    const Vec3 local = viewMatrix().transformPoint(world);
    const Vec4 clip = projectionMatrix() * Vec4{local.x, local.y, local.z, 1};
    const float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(Screen::of(engine()).width()),
            (clip.y / w * 0.5f + 0.5f) * static_cast<float>(Screen::of(engine()).height()), local.z};
}

ScreenRay Camera::screenPointToRay(float x, float y) const {
    // Maps pixels to -1..1: x = 480 on a screen 1920 wide gives -0.5.
    const float nx = x / static_cast<float>(Screen::of(engine()).width()) * 2 - 1;
    const float ny = y / static_cast<float>(Screen::of(engine()).height()) * 2 - 1;
    const Mat4 inv = viewProjection().inverse();
    auto unproject = [&](float z) {
        const Vec4 p = inv * Vec4{nx, ny, z, 1};
        return Vec3{p.x, p.y, p.z} / p.w;
    };
    // Depth -1 is the near plane and 1 the far one, so the ray starts on the near plane and not at
    // the eye.
    const Vec3 nearPoint = unproject(-1), farPoint = unproject(1);
    return {nearPoint, (farPoint - nearPoint).normalized()};
}

}  // namespace cb
