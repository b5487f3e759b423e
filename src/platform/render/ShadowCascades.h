#pragma once
// Where the sun's shadow map lies: the camera's view up to the shadow distance, cut into one or two
// slices by distance, each slice held in a square seen from the sun. A square is as wide as the
// slice's bounding sphere, so it keeps its size however the camera turns, and its centre moves in
// whole texels, so the shadows' edges stay put as the camera moves instead of crawling.
#include <array>

#include "platform/render/Mat4.h"

namespace cb {

class Camera;

struct ShadowCascade {
    float nearDistance = 0, farDistance = 0;  // the slice of the view, along the camera's forward axis
    Vec3 center;                              // in the sun's view (lightView), snapped to texels
    float radius = 0;                         // half the square's side, metres
    float texel = 0;                          // metres per shadow map texel

    // The sun's orthographic projection over this square, from depth zNear to zFar in the sun's view.
    Mat4 projection(float zNear, float zFar) const;
};

struct ShadowFit {
    static constexpr int kMaxCascades = 2;
    Mat4 lightView;  // world to the sun's view: +Z along the sunlight, centred on the world's origin
    std::array<ShadowCascade, kMaxCascades> cascades{};
    int count = 0;
};

struct ShadowView {
    Vec3 eye;
    Quat rotation;
    float fieldOfView = 60;  // vertical, degrees; 0 for an orthographic view
    float aspect = 1;
    float nearPlane = 0.3f;
    float orthographicSize = 5;

    static ShadowView of(const Camera& camera);
};

// Slices [near, distance] of the view into `count` (1 or 2) cascades of `resolution` texels square,
// the split between them halfway from even to geometric spacing.
ShadowFit fitShadowCascades(const ShadowView& view, Vec3 sunDirection, float distance, int count,
                            int resolution);

}  // namespace cb
