/*
 * Converts between Euler angles, quaternions and directions, and measures, wraps and steps angles
 * and vectors. Callers deal in degrees; radians appear just around the trigonometric calls.
 * quatToEuler, deltaAngle and yawOf all bring their results into range through wrapDegrees.
 */
#include "platform/core/math.h"

#include <algorithm>

namespace hh {

Quat eulerToQuat(const Vec3& e) {
    const Quat qx = glm::angleAxis(radians(e.x), kRight);
    const Quat qy = glm::angleAxis(radians(e.y), kUp);
    const Quat qz = glm::angleAxis(radians(e.z), kForward);
    // Quaternion products apply from right to left, so roll acts first. quatToEuler reads its
    // matrix entries according to this order, so both must change together.
    return qy * qx * qz;
}

Vec3 quatToEuler(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; the rotation is Ry * Rx * Rz.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Near a pitch of 90 degrees the arguments of both atan2 calls shrink toward zero and yaw and
    // roll can't be told apart; this limit is reached about 0.26 degrees from vertical.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis, put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    // The arcsine gives a pitch from -90 to 90, so a pitch of -10 comes back as 350.
    return {wrapDegrees(degrees(x)), wrapDegrees(degrees(y)), wrapDegrees(degrees(z))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return kIdentityRotation;
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward is parallel to up: pick any right axis perpendicular to it.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        // The helper axis was chosen away from f, so the product can't vanish. For f = +Y the
        // three products are +Z, +X and +Z, which makes +Z the right axis and +X the up axis.
        r = glm::cross(f, r);
        r = glm::cross(r, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = glm::normalize(from);
    const Vec3 b = glm::normalize(to);
    const float d = glm::dot(a, b);
    if (d > 0.999999f) return kIdentityRotation;
    // Opposite directions have no unique turning axis, so this makes a half turn about one
    // perpendicular to a. The product with kRight vanishes when a lies along X, and kUp then takes
    // its place.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(kRight, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    return glm::rotation(a, b);
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the absolute value picks the shorter angle; the minimum
    // keeps rounding from pushing acos out of its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return degrees(2.0f * std::acos(d));
}

float angleBetween(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0.0f;
    return degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

float wrapDegrees(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0 to keep the
    // range half-open.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float deltaAngle(float a, float b) {
    float d = wrapDegrees(b - a);
    // From 350 to 10, -340 wraps to 20 and stays; from 10 to 350, 340 becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float yawOf(const Vec3& direction) {
    return wrapDegrees(degrees(std::atan2(direction.x, direction.z)));
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, glm::dot(a, b) < 0.0f ? -b : b, clamp01(t)));
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // Returns the target itself on arrival, so callers can compare for equality. The second test
    // prevents a division by zero when maxDelta is negative.
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

bool hasUnitAxes(const glm::mat3& m, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        // The dot product is the squared length, so an axis 0.01 too long differs by about 0.02
        // here.
        if (std::abs(glm::dot(m[i], m[i]) - 1.0f) >= tolerance) return false;
    }
    return true;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

} // namespace hh
