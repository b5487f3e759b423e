/*
 * Builds, decomposes and blends unit quaternions. euler() and eulerAngles() are a pair: the second
 * reads angles back out of the axis order the first multiplies in, so neither order can change
 * alone. rotateTowards() measures the gap with angleBetween() and hands slerp() the fraction to
 * cover. No state is kept, and the blending functions expect inputs of unit length.
 */
#include "platform/engine/Math.h"

namespace cb {

Quat Quat::euler(float pitch, float yaw, float roll) {
    const Quat qx = axisAngle(Vec3::right(), pitch);
    const Quat qy = axisAngle(Vec3::up(), yaw);
    const Quat qz = axisAngle(Vec3::forward(), roll);
    return (qy * qx * qz).normalized();
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    // When up is parallel to f the cross product vanishes, so Z replaces up, and X becomes r if f
    // lies along Z too.
    if (r.lengthSquared() < 1e-12f) r = cross(Vec3::forward(), f);
    if (r.lengthSquared() < 1e-12f) r = Vec3::right();
    r = r.normalized();
    const Vec3 u = cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // The trace is 4ww - 1, so s is 4w here; the other branches use the largest of x, y and z
    // instead, which keeps the divisor well above zero. Looking along +X gives trace 1, s = 2.83
    // and y = w = 0.707, a yaw of 90.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

namespace {
float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f - 1e-4f && a < 360.0f) a = 0.0f;
    return a;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): q = qy * qx * qz.
    const Quat q = normalized();
    const float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    float pitch, yaw, roll;
    // Near straight up or down, yaw and roll turn about the same axis, so only their combination
    // can be recovered. It all goes to yaw: pitch 90, yaw 30, roll 10 reads back as yaw 20, roll
    // 0.
    if (std::fabs(sinPitch) > 0.9999f) {
        pitch = std::copysign(90.0f, sinPitch);
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch) * kRad2Deg;
        yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}

Quat slerp(const Quat& a, const Quat& b0, float t) {
    t = clamp01(t);
    Quat b = b0;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations make sin(th) close to zero, so a normalised linear blend avoids that
    // division.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .normalized();
    }
    const float th = std::acos(d);
    const float s = std::sin(th);
    const float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(const Quat& a, const Quat& b) {
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push d just over 1, where acos gives NaN.
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    // Also keeps a zero angle out of the division below. With 90 degrees to go and maxDegrees 30,
    // t is 1/3.
    if (angle < 1e-4f) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace cb
