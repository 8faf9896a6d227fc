// How the renderer draws each quality level: the game's table (platform/quality.h), plus what only
// the GL side needs (shadow filtering, where fog starts).
#pragma once

#include "platform/quality.h"

namespace engine {

struct QualityLevel {
  int shadow_map_size;     // texels per side
  int shadow_filter_taps;  // 1: hard edges; 4: the 2x2 texels around a point, blended
  float draw_distance;     // metres; beyond it nothing is drawn
  float fog_start;         // metres; fog thickens from here to the draw distance
  float render_scale;      // the 3D scene's share of the window's size per side; the UI is drawn sharp over it
};

inline QualityLevel quality_level(int level) {
  // High filters as Medium does: a 4x4 footprint (four blends) cost a High frame about 10 ms on a
  // 2-core software renderer, a third of its budget.
  static constexpr int kFilterTaps[] = {1, 4, 4};
  const platform::QualityLevel& row = platform::quality_level_row(level);
  return {row.shadow_map_size, kFilterTaps[platform::clamp_quality(level)], row.draw_distance, row.draw_distance * 0.6f,
          row.render_scale};
}

}  // namespace engine
