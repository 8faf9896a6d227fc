// The device's local clock: the system's own, or one a headless run sets that then runs with real time.
#pragma once

#include <optional>

#include "platform/world_clock.h"

namespace engine {

/// The clock behind platform::device_now(). Main thread only.
class DeviceClock {
 public:
  /// From now on the clock reads `at` when the engine's real time is `real_now`, and runs on with it.
  void set(const platform::DateTime& at, double real_now) { base_ = at, base_real_ = real_now; }
  /// Back to the system's clock.
  void clear() { base_.reset(); }
  bool simulated() const { return base_.has_value(); }
  /// The local date-time at the engine's real time `real_now`.
  platform::DateTime now(double real_now) const;

  /// The system's local date-time with its current offset.
  static platform::DateTime system_now();

 private:
  std::optional<platform::DateTime> base_;
  double base_real_ = 0;
};

/// Installs the device clock (nullptr: the system's); returns the previous one.
DeviceClock* set_device_clock(DeviceClock* clock);
DeviceClock* device_clock();

/// The engine's real time when the current frame began (0 without a running engine): what simulated
/// clocks run with.
double engine_real_time();

}  // namespace engine
