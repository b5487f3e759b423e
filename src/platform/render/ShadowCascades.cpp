#include "platform/render/ShadowCascades.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"

namespace cb {

Mat4 ShadowCascade::projection(float zNear, float zFar) const {
    return Mat4::orthographic(center.x - radius, center.x + radius, center.y - radius, center.y + radius,
                              zNear, zFar);
}

ShadowView ShadowView::of(const Camera& camera) {
    ShadowView v;
    v.eye = camera.object().position();
    v.rotation = camera.object().rotation();
    v.fieldOfView = camera.orthographic ? 0 : camera.fieldOfView;
    v.aspect = camera.aspect();
    v.nearPlane = camera.nearClipPlane;
    v.orthographicSize = camera.orthographicSize;
    return v;
}

namespace {

// The smallest sphere about the view's axis that holds the slice [a, b]: its distance along the axis
// and its radius.
void sliceSphere(const ShadowView& view, float a, float b, float* along, float* radius) {
    if (view.fieldOfView <= 0) {
        const float hy = view.orthographicSize, hx = hy * view.aspect, half = (b - a) / 2;
        *along = (a + b) / 2;
        *radius = std::sqrt(half * half + hx * hx + hy * hy);
        return;
    }
    const float ty = std::tan(view.fieldOfView * kDeg2Rad / 2), tx = ty * view.aspect;
    const float k2 = tx * tx + ty * ty;
    // Equally far from the near and the far corners, unless that lies beyond the far end.
    const float c = std::min(b, (a + b) * (1 + k2) / 2);
    const float toFar = (b - c) * (b - c) + b * b * k2, toNear = (c - a) * (c - a) + a * a * k2;
    *along = c;
    *radius = std::sqrt(std::max(toFar, toNear));
}

}  // namespace

ShadowFit fitShadowCascades(const ShadowView& view, Vec3 sunDirection, float distance, int count,
                            int resolution) {
    ShadowFit fit;
    const Vec3 sun = sunDirection.lengthSquared() > 1e-12f ? sunDirection.normalized() : Vec3{0, -1, 0};
    const Vec3 up = std::fabs(sun.y) > 0.99f ? Vec3::forward() : Vec3::up();
    fit.lightView = Mat4::view({0, 0, 0}, Quat::lookRotation(sun, up));
    fit.count = std::clamp(count, 1, ShadowFit::kMaxCascades);
    const float n = std::max(view.nearPlane, 0.01f), f = std::max(distance, n + 0.1f);
    const Vec3 forward = view.rotation * Vec3::forward();
    float from = n;
    for (int i = 0; i < fit.count; ++i) {
        const float share = static_cast<float>(i + 1) / static_cast<float>(fit.count);
        const float even = n + (f - n) * share, geometric = n * std::pow(f / n, share);
        const float to = i + 1 == fit.count ? f : (even + geometric) / 2;
        ShadowCascade& c = fit.cascades[static_cast<std::size_t>(i)];
        c.nearDistance = from;
        c.farDistance = to;
        float along = 0, radius = 0;
        sliceSphere(view, from, to, &along, &radius);
        // A radius in whole sixteenths of a metre (the same slice always gives the same square), two
        // texels wider than the sphere so that snapping its centre never leaves a corner out.
        const float res = static_cast<float>(std::max(resolution, 16));
        c.radius = std::ceil(radius * res / (res - 4) * 16) / 16;
        c.texel = 2 * c.radius / res;
        Vec3 centre = fit.lightView.transformPoint(view.eye + forward * along);
        centre.x = std::floor(centre.x / c.texel) * c.texel;
        centre.y = std::floor(centre.y / c.texel) * c.texel;
        c.center = centre;
        from = to;
    }
    return fit;
}

}  // namespace cb
