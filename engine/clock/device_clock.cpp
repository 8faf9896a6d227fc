// The device clock: the system's local time, or a set time that runs on with the engine's real time.
#include "engine/clock/device_clock.h"

#include <cmath>
#include <ctime>

#include "engine/core/engine.h"

namespace engine {

namespace {
DeviceClock* g_clock = nullptr;
}  // namespace

platform::DateTime DeviceClock::now(double real_now) const {
  if (!base_) return system_now();
  const auto elapsed = static_cast<std::int64_t>(std::llround((real_now - base_real_) * 1e7));
  return *base_ + platform::TimeSpan(elapsed);
}

platform::DateTime DeviceClock::system_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int offset_minutes = static_cast<int>(local.tm_gmtoff / 60);
  // Unix time to ticks since 0001-01-01 UTC, then to local wall time.
  constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
  const auto since_unix = duration_cast<platform::TimeSpan>(now.time_since_epoch());
  const platform::TimeSpan utc(kUnixEpochTicks + since_unix.count());
  return {utc + minutes(offset_minutes), offset_minutes};
}

DeviceClock* set_device_clock(DeviceClock* clock) {
  DeviceClock* previous = g_clock;
  g_clock = clock;
  return previous;
}

DeviceClock* device_clock() { return g_clock; }

double engine_real_time() {
  if (!Engine::has_current()) return 0.0;
  // A frame's time is the moment it began, as the game's other clocks count it.
  const Clock& clock = Engine::current().clock();
  return clock.frame == 0 ? clock.unscaled_time : clock.unscaled_time - clock.unscaled_delta;
}

}  // namespace engine

namespace platform {

DateTime device_now() {
  if (engine::DeviceClock* clock = engine::device_clock()) return clock->now(engine::engine_real_time());
  return engine::DeviceClock::system_now();
}

}  // namespace platform
