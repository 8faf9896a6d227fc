// Dates and times: the device's local clock, the world-clock web service, and the date-time texts they use.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async.h"

namespace platform {

/// A length of time in 100-nanosecond ticks (the resolution of the round-trip text).
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

/// A local date-time with its offset from UTC. Two values compare and subtract as instants.
struct DateTime {
  /// Local wall-clock time since 0001-01-01T00:00:00.
  TimeSpan local{0};
  /// Local time minus UTC, in minutes.
  int offset_minutes = 0;

  /// The same instant as time since 0001-01-01T00:00:00 UTC.
  TimeSpan utc() const { return local - std::chrono::minutes(offset_minutes); }
  /// The earliest date-time there is (0001-01-01T00:00:00+00:00).
  static DateTime min_value() { return {}; }
  /// A date-time from its civil parts; nullopt when a part is out of range.
  static std::optional<DateTime> from_parts(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fraction_ticks, int offset_minutes);
};

/// The instant b lies after a.
inline TimeSpan operator-(const DateTime& b, const DateTime& a) { return b.utc() - a.utc(); }
/// The same offset, moved on by a span.
inline DateTime operator+(DateTime t, TimeSpan span) { return {t.local + span, t.offset_minutes}; }

/// Parses a date-time by a custom format: yyyy MM dd HH mm ss, f..f (fractions), zzz (+hh:mm, or Z),
/// 'quoted' literals, other characters literal; "O" is the round-trip format. Seconds and a fraction
/// the format leaves out are accepted after the minutes, and a fraction shorter than its f-run.
/// nullopt when the text does not fit.
std::optional<DateTime> parse_date_time(std::string_view text, std::string_view format);
/// The round-trip text "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" (seven fractional digits and the offset).
std::string format_round_trip(const DateTime& t);

/// The device's local date-time (a scenario's device clock in headless runs).
DateTime device_now();

/// One query of the world-clock service, over later frames, with its attempts and their pauses.
class WorldClockRequest : public AsyncOperation {
 public:
  /// True when done and a time arrived.
  virtual bool succeeded() const = 0;
  /// Why every attempt failed (the last attempt's reason); empty on success.
  virtual const std::string& error() const = 0;
  /// The fetched time moved on by the real time since it arrived; min_value() without one.
  virtual DateTime now() const = 0;
  /// The date-time text as the service sent it.
  virtual const std::string& answer() const = 0;
};

struct WorldClockQuery {
  std::string url;
  /// How the answer's "datetime" text is parsed.
  std::string format;
  /// Attempts in all (at least one).
  int max_retries = 3;
  /// An attempt that has no answer after this many real seconds is abandoned.
  float attempt_timeout_s = 5.0f;
  /// Real seconds between a failed attempt and the next.
  float retry_pause_s = 1.0f;
};

/// Starts a GET of the service, answered as {"datetime": "2026-03-01T10:00:00+01:00"}; any other
/// answer or status is a failed attempt. Never blocks a frame.
std::shared_ptr<WorldClockRequest> fetch_world_clock(const WorldClockQuery& query);

}  // namespace platform
