/*
 * Value types for positions, rotations, colours and layer sets, with the small functions that
 * combine them. Angles enter in degrees and are turned into radians only around the trigonometric
 * calls. Vec3 supplies the cross products on which Quat's vector rotation is built, and Quat's
 * operators assume unit length, which its factories and normalized() are there to provide. The
 * interpolators here take t as given, whereas slerp() clamps it.
 */
#pragma once
// Small vector maths. Y is up, +Z is forward, +X is right; angles in degrees at the API.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cb {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison of floats, with no tolerance: results that differ by rounding are unequal.
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    // A vector of length 1e-6 or less becomes zero instead of being divided by almost nothing, so
    // a caller that needs a direction must test the result, as lookRotation() does.
    Vec3 normalized() const {
        const float l = length();
        return l > 1e-6f ? *this / l : Vec3{};
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Order matters, since swapping the arguments flips the sign. With these axes cross(up, forward)
// is right and cross(right, up) is forward.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
// t is not clamped: 1.5 goes half the distance again past b.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    const Vec3 d = to - from;
    const float l = d.length();
    // Lands exactly on the target once it is within reach, so repeated calls neither overshoot nor
    // jitter. From 0 towards 10 with maxStep 3 gives 3, 6, 9, 10. The second test keeps a zero
    // distance out of the division; a negative maxStep moves away from the target.
    return (l <= maxStep || l < 1e-9f) ? to : from + d / l * maxStep;
}
// The shortest signed difference from one angle to another, in (-180, 180].
inline float deltaAngle(float from, float to) {
    // fmod keeps the sign of the difference, leaving a value between -360 and 360 that needs at
    // most one correction. From 350 to 10 the difference is -340, which becomes 20; from 180 to 0
    // it is -180, which becomes 180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
// Interpolates angles the short way round.
inline float lerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + deltaAngle(a, b) * t;
}

// A rotation with the vector part in x, y, z and the scalar in w; the default is no rotation. The
// four-value constructor stores its numbers unnormalised, so the caller answers for unit length.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, so q and -q are unequal although they rotate alike; angleBetween()
    // treats them as the same.
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float degrees) {
        const Vec3 a = axis.normalized();
        // A quaternion stores half the angle: 90 degrees about up gives y = w = 0.707.
        const float h = degrees * kDeg2Rad * 0.5f;
        const float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation about Z, then X, then Y (roll, pitch, yaw), all in degrees.
    static Quat euler(float pitch, float yaw, float roll);
    static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
    // The rotation that looks along `forward` with `up` kept as close to up as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    Vec3 eulerAngles() const;  // each component in [0, 360)
    // The conjugate, which equals the inverse only at unit length.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        const float l = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion too short to carry a direction becomes the identity.
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // In a * b, b acts first and a second, so a child's world rotation is parent * local.
    Quat operator*(const Quat& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Expands q * v * inverse(q) into two cross products, valid for unit length only. With y = w =
    // 0.707 and v = +Z, t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last term (0, 0, -1),
    // which leaves +X.
    Vec3 operator*(Vec3 v) const {
        const Vec3 q{x, y, z};
        const Vec3 t = cross(q, v) * 2.0f;
        return v + t * w + cross(q, t);
    }
};

Quat slerp(const Quat& a, const Quat& b, float t);
float angleBetween(const Quat& a, const Quat& b);  // degrees
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// A set of layers (bit n = layer n), shared by physics queries and cameras.
struct LayerMask {
    std::uint32_t bits = 0xFFFFFFFFu;
    // The range tests come first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined; layers outside 0 to 31 belong to no mask.
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    constexpr bool operator==(const LayerMask&) const = default;
    static constexpr LayerMask everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask nothing() { return {0}; }
    // The layer must be 0 to 31, as this shift has no range test. Layer 3 gives bits = 8.
    static constexpr LayerMask only(int layer) { return {1u << layer}; }
};

}  // namespace cb
