// Vector and rotation helpers shared by the whole engine.
// World axes: +X right, +Y up, +Z forward. Euler angles are degrees, applied roll (Z), then pitch (X),
// then yaw (Y), so a yaw of 90 turns the forward axis onto +X.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace hh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

inline float radians(float deg) { return deg * 0.017453292519943295f; }
inline float degrees(float rad) { return rad * 57.29577951308232f; }

/// Rotation from Euler angles in degrees (roll about Z first, then pitch about X, then yaw about Y).
Quat eulerToQuat(const Vec3& degreesXYZ);
/// Euler angles in degrees, each in [0, 360), that give back `q` through eulerToQuat.
Vec3 quatToEuler(const Quat& q);
/// Rotation whose forward axis points along `forward`, with `up` kept as close to up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Rotation that turns `from` onto `to` by the smallest angle.
Quat fromToRotation(const Vec3& from, const Vec3& to);
/// Angle in degrees between two rotations (0 to 180).
float angleBetween(const Quat& a, const Quat& b);
/// Angle in degrees between two directions (0 to 180).
float angleBetween(const Vec3& a, const Vec3& b);
/// Signed shortest difference b - a between two angles in degrees, in (-180, 180].
float deltaAngle(float a, float b);
/// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float a);
/// Heading of a direction about the vertical axis in degrees, [0, 360); 0 is +Z, 90 is +X.
float yawOf(const Vec3& direction);
/// Spherical interpolation with t clamped to [0, 1], taking the shorter arc.
Quat slerpClamped(const Quat& a, const Quat& b, float t);
/// Moves `current` toward `target` by at most `maxDelta` (vector length).
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowards(float current, float target, float maxDelta);
/// Whether the matrix's three axes are of unit length to within `tolerance` (the matrix of an unscaled
/// pose: its axes are its turn, and a metre along them is a metre).
bool hasUnitAxes(const glm::mat3& m, float tolerance);
float clamp01(float v);
float lerp(float a, float b, float t);
float inverseLerp(float a, float b, float v);

} // namespace hh
