// The device's local clock behind platform::local_now(): the system's by default, or a set start that
// advances with the game's real time (headless runs).
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/notifications.h"

namespace engine {

/// "2026-03-01T10:00:00+01:00" (seconds optional, "Z" for +00:00); nothing when malformed.
std::optional<platform::LocalDateTime> parse_local(std::string_view text);

/// Replaces the clock (nullptr: the system's clock and time zone again).
void set_local_clock(std::function<platform::LocalDateTime()> clock);

/// The system's clock with the time zone's offset now.
platform::LocalDateTime system_local_now();

}  // namespace engine
