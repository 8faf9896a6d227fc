// The one sun and sky light of every pass the window draws, so reflections light the scene as the cameras do.
#pragma once

#include "platform/math.h"

namespace engine {

/// Towards the sun: from above, a little from behind the usual view and to the side.
inline constexpr platform::Vec3 kToSun{0.35f, 0.85f, -0.4f};
inline constexpr platform::Vec3 kAmbient{0.45f, 0.47f, 0.5f};

}  // namespace engine
