// What each graphics quality level (0 to 2) costs: shadow map, its filtering, draw distance and fog.
#pragma once

#include <algorithm>

namespace engine {

struct QualityLevel {
  int shadow_map_size;    // texels per side
  int shadow_filter_taps;  // 1: hard edges; 4: one filtered lookup (2x2 texels); 16: four of them
  float draw_distance;    // metres; beyond it nothing is drawn
  float fog_start;        // metres; fog thickens from here to the draw distance
};

inline constexpr QualityLevel kQualityLevels[3] = {
    {512, 1, 150.0f, 90.0f},
    {1024, 4, 250.0f, 150.0f},
    {1536, 16, 400.0f, 250.0f},
};

/// Quality used when no device says otherwise.
inline constexpr int kDefaultQuality = 2;
inline constexpr bool kDefaultShadows = true;

inline const QualityLevel& quality_level(int level) { return kQualityLevels[std::clamp(level, 0, 2)]; }

}  // namespace engine
