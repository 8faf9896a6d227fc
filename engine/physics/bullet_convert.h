// Conversions between the platform's value types and Bullet's.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "platform/math.h"

namespace engine {

inline btVector3 to_bt(platform::Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion to_bt(platform::Quat q) { return {q.x, q.y, q.z, q.w}; }
inline platform::Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline platform::Quat from_bt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace engine
