#pragma once
// 4x4 matrices for drawing, column-major as OpenGL reads them. The world is left-handed (Y up, +Z
// forward); the projections map camera-space +Z into the screen.
#include "platform/engine/Math.h"

namespace cb {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(const Quat& q);
    static Mat4 trs(Vec3 t, const Quat& r, Vec3 s);
    // World to camera space for a camera at `position` looking along rotation * forward.
    static Mat4 view(Vec3 position, const Quat& rotation);
    static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearPlane,
                             float farPlane);

    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const;
    Mat4 inverse() const;  // general inverse; identity when singular
};

}  // namespace cb
