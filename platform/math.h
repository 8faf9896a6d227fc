// Small value types shared by the game and the engine: vectors, rotations, colours.
#pragma once

#include <cmath>

namespace platform {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vec3, Vec3) = default;
  /// Euclidean length.
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Distance between two points.
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
/// The point a fraction t of the way from a to b (t is not clamped).
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
/// Dot product.
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Cross product.
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
/// v scaled to length 1; the zero vector stays zero.
inline Vec3 normalized(Vec3 v) {
  const float len = v.length();
  return len > 1e-12f ? v * (1.0f / len) : Vec3{};
}

/// t limited to 0..1.
inline float clamp01(float t) { return t < 0 ? 0.0f : (t > 1 ? 1.0f : t); }
/// v limited to lo..hi.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// The value a fraction t of the way from a to b, with t clamped to 0..1.
inline float lerp_clamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }
/// The point a fraction t of the way from a to b, with t clamped to 0..1.
inline Vec3 lerp_clamped(Vec3 a, Vec3 b, float t) { return lerp(a, b, clamp01(t)); }

/// Unit quaternion; identity by default.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(Quat, Quat) = default;

  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// The opposite rotation (of a unit quaternion).
  Quat inverse() const { return {-x, -y, -z, w}; }
  /// The vector turned by this rotation.
  Vec3 rotate(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    Vec3 t{2 * (q.y * v.z - q.z * v.y), 2 * (q.z * v.x - q.x * v.z), 2 * (q.x * v.y - q.y * v.x)};
    Vec3 c{q.y * t.z - q.z * t.y, q.z * t.x - q.x * t.z, q.x * t.y - q.y * t.x};
    return v + t * w + c;
  }
  /// Rotation of `degrees` about `axis` (any length but zero; zero gives identity).
  static Quat angle_axis(float degrees, Vec3 axis) {
    const Vec3 n = normalized(axis);
    const float half = degrees * 3.14159265358979f / 360.0f;
    const float s = std::sin(half);
    if (n == Vec3{}) return {};
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }
  /// Rotation from Euler angles in degrees, applied Z, then X, then Y.
  static Quat euler(float x_deg, float y_deg, float z_deg) {
    constexpr float kHalfRad = 3.14159265358979f / 360.0f;
    float cx = std::cos(x_deg * kHalfRad), sx = std::sin(x_deg * kHalfRad);
    float cy = std::cos(y_deg * kHalfRad), sy = std::sin(y_deg * kHalfRad);
    float cz = std::cos(z_deg * kHalfRad), sz = std::sin(z_deg * kHalfRad);
    Quat qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    return qy * qx * qz;
  }
};

/// Four-component dot product of two rotations.
inline float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

/// The rotation a fraction t (clamped to 0..1) of the way from a to b along the shorter arc.
inline Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (t == 1.0f) return b;  // exactly on the target, so a rig at the end holds it
  float d = dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa = 1 - t, wb = t;
  if (d < 0.9995f) {
    const float angle = std::acos(d);
    const float s = std::sin(angle);
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  const float len = std::sqrt(dot(q, q));
  return len > 0 ? Quat{q.x / len, q.y / len, q.z / len, q.w / len} : b;
}

/// Spherical interpolation of two vectors from the origin, t clamped to 0..1: the direction turns
/// from a's toward b's by the fraction t of the angle between them while the length goes linearly.
inline Vec3 slerp(Vec3 a, Vec3 b, float t) {
  t = clamp01(t);
  if (t == 1.0f) return b;
  const float la = a.length(), lb = b.length();
  if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
  const Vec3 da = a * (1.0f / la), db = b * (1.0f / lb);
  const float d = clamp(dot(da, db), -1.0f, 1.0f);
  const float length = la + (lb - la) * t;
  if (d > 0.9999f) return normalized(lerp(da, db, t)) * length;
  Vec3 axis = cross(da, db);
  if (axis.length() < 1e-6f) {
    // Opposite directions: any axis at right angles will do.
    axis = cross(da, std::fabs(da.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
  }
  const float angle = std::acos(d) * t * 180.0f / 3.14159265358979f;
  return Quat::angle_axis(angle, axis).rotate(da) * length;
}

/// Turns a pose about the line through `point` along `axis` by `degrees`: the position orbits the
/// point and the rotation turns with it.
inline void rotate_around(Vec3& position, Quat& rotation, Vec3 point, Vec3 axis, float degrees) {
  const Quat turn = Quat::angle_axis(degrees, axis);
  position = point + turn.rotate(position - point);
  rotation = turn * rotation;
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

/// The colour a fraction t of the way from a to b, alpha included (t is not clamped).
inline Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace platform
