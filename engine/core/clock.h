// The game clock: time scale, frame deltas, time since start, the physics step accumulator.
#pragma once

#include <cmath>

namespace engine {

struct Clock {
  static constexpr float kFixedStep = 0.02f;
  static constexpr int kMaxStepsPerFrame = 10;

  float time_scale = 1.0f;
  float delta = 0;           // game time of this frame
  float unscaled_delta = 0;  // real time of this frame
  double time = 0;           // game time since start
  double unscaled_time = 0;  // real time since start
  double accumulator = 0;    // game time not yet stepped by physics
  long frame = 0;
  long physics_steps = 0;
  int steps_this_frame = 0;
  bool in_physics_step = false;  // fixed_update and the trigger and collision calls are running

  /// Starts a frame of `real_dt` seconds of real time.
  void begin_frame(float real_dt) {
    ++frame;
    unscaled_delta = real_dt;
    delta = real_dt * time_scale;
    unscaled_time += real_dt;
    time += delta;
    accumulator += delta;
    steps_this_frame = 0;
  }
  /// Takes one physics step from the accumulator when enough game time has gathered.
  bool take_step() {
    // A little slack so that 0.02 s frames step exactly once despite rounding.
    if (accumulator + 1e-7 < kFixedStep) return false;
    if (steps_this_frame == kMaxStepsPerFrame) {
      // A long frame (a hitch, a breakpoint) would otherwise make the next frames even longer: the
      // backlog beyond the cap is dropped, and physics runs slower than game time for that frame.
      accumulator = std::fmod(accumulator, static_cast<double>(kFixedStep));
      return false;
    }
    accumulator -= kFixedStep;
    if (accumulator < 0) accumulator = 0;
    ++physics_steps;
    ++steps_this_frame;
    return true;
  }
};

}  // namespace engine
