// Column-major 4x4 matrices for the renderer (OpenGL's layout), with the few builders it needs.
#pragma once

#include <cmath>

#include "platform/math.h"

namespace engine {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  platform::Vec3 transform_point(platform::Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }

  /// Translation, then rotation, then scale applied to a point: T * R * S.
  static Mat4 trs(platform::Vec3 t, platform::Quat q, platform::Vec3 s) {
    Mat4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float rot[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                          2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                          2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    const float sc[3] = {s.x, s.y, s.z};
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < 3; ++row) r.at(row, c) = rot[c * 3 + row] * sc[c];
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  /// The view matrix of a camera at `eye` turned by `q` (the game's cameras look along +Z, Y up).
  static Mat4 view(platform::Vec3 eye, platform::Quat q) {
    // The inverse of the camera's pose; the flip of Z turns +Z forward into OpenGL's -Z.
    const platform::Quat inv = q.inverse();
    Mat4 r = trs({}, inv, {1, 1, 1});
    const platform::Vec3 t = inv.rotate(eye * -1.0f);
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    Mat4 flip;
    flip.at(2, 2) = -1;
    return flip * r;
  }
  static Mat4 perspective(float fov_y_deg, float aspect, float near, float far) {
    Mat4 r;
    const float f = 1.0f / std::tan(fov_y_deg * 3.14159265f / 360.0f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (far + near) / (near - far);
    r.at(2, 3) = 2 * far * near / (near - far);
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
  }
  static Mat4 ortho(float l, float r_, float b, float t, float n, float f) {
    Mat4 r;
    r.at(0, 0) = 2 / (r_ - l);
    r.at(1, 1) = 2 / (t - b);
    r.at(2, 2) = -2 / (f - n);
    r.at(0, 3) = -(r_ + l) / (r_ - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
  }
  /// A view from `eye` towards `target`.
  static Mat4 look_at(platform::Vec3 eye, platform::Vec3 target, platform::Vec3 up) {
    auto norm = [](platform::Vec3 v) {
      const float l = v.length();
      return l > 0 ? v * (1.0f / l) : v;
    };
    auto cross = [](platform::Vec3 a, platform::Vec3 b) {
      return platform::Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](platform::Vec3 a, platform::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const platform::Vec3 f = norm(target - eye);
    const platform::Vec3 s = norm(cross(f, up));
    const platform::Vec3 u = cross(s, f);
    Mat4 r;
    r.at(0, 0) = s.x, r.at(0, 1) = s.y, r.at(0, 2) = s.z;
    r.at(1, 0) = u.x, r.at(1, 1) = u.y, r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x, r.at(2, 1) = -f.y, r.at(2, 2) = -f.z;
    r.at(0, 3) = -dot(s, eye);
    r.at(1, 3) = -dot(u, eye);
    r.at(2, 3) = dot(f, eye);
    return r;
  }
};

}  // namespace engine
