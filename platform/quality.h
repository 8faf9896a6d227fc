// The graphics quality table: what quality levels 0 to 2 and the shadow choice mean to the renderer.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/device.h"

namespace platform {

/// Shadows are all or nothing; there is no hard-shadows-only choice.
enum class ShadowQuality { None, All };

/// One row of the quality table.
struct QualityLevel {
  std::string_view name;
  /// Side of the square shadow map in texels (used only while shadows are on).
  int shadow_map_size;
  /// Objects farther than this from the camera are not drawn, in metres.
  float draw_distance;
  /// The 3D scene is drawn with as many pixels as this fraction of a 1280x720 window has (never more
  /// than the window's own) and scaled up; the UI stays sharp.
  float render_scale;
  /// Multisample anti-aliasing samples; 0 is none.
  int msaa_samples;
  /// Seconds between re-renders of the garage's real-time reflections.
  float reflection_interval;
};

/// Level 0 is what a 2-core software renderer holds at 60 frames a second at 1280x720, and level 2
/// what it holds at 30. High keeps a 1024 shadow map: at 2048 the map's own depth pass was the
/// largest single cost of a High frame on that renderer.
inline constexpr std::array<QualityLevel, 3> kQualityLevels = {{
    {"Low", 512, 150.0f, 0.5f, 0, 0.5f},
    {"Medium", 1024, 300.0f, 1.0f, 2, 0.1f},
    {"High", 1024, 600.0f, 1.0f, 4, 0.0f},
}};

inline constexpr int kLowestQuality = 0;
inline constexpr int kHighestQuality = static_cast<int>(kQualityLevels.size()) - 1;

/// A level index held within the table.
constexpr int clamp_quality(int level) { return std::clamp(level, kLowestQuality, kHighestQuality); }

/// The row of a level (clamped into the table).
constexpr const QualityLevel& quality_level_row(int level) {
  return kQualityLevels[static_cast<std::size_t>(clamp_quality(level))];
}

/// What the renderer draws with now: the device's quality level and shadow choice.
struct RenderQuality {
  QualityLevel level;
  ShadowQuality shadows;
  /// 0 while shadows are off.
  int shadow_map_size() const { return shadows == ShadowQuality::All ? level.shadow_map_size : 0; }
};

/// Reads the device's quality settings for a frame.
inline RenderQuality current_render_quality() {
  Device& d = device();
  return {quality_level_row(d.quality_level()), d.shadows() ? ShadowQuality::All : ShadowQuality::None};
}

/// Sets the device's shadow choice.
inline void set_shadow_quality(ShadowQuality q) { device().set_shadows(q == ShadowQuality::All); }
/// The device's shadow choice.
inline ShadowQuality shadow_quality() { return device().shadows() ? ShadowQuality::All : ShadowQuality::None; }

}  // namespace platform
