// Game time: the time scale, scaled and unscaled frame deltas, the fixed physics step.
#pragma once

namespace platform {

class Time {
 public:
  /// 1 plays normally, 0 pauses physics steps, countdowns, delayed calls and game-time waits.
  static float time_scale();
  /// Sets the time scale (negative values count as 0).
  static void set_time_scale(float scale);
  /// Game-time length of the current frame (real delta times the time scale).
  static float delta_time();
  /// Real length of the current frame.
  static float unscaled_delta_time();
  /// Game time since the app started.
  static float time();
  /// Real time since the app started.
  static float unscaled_time();
  /// Length of one physics step in game time (0.02 s).
  static float fixed_delta_time();
  /// Frames run since the app started.
  static long frame_count();
};

}  // namespace platform
