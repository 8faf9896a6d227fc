// The device's local clock and the date-time text it is written in.
#include "engine/device/local_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// Holds the replacement clock as a function-local static, built on first use, so it can be set or
// read at any point of start-up. An empty function means the system's clock.
std::function<platform::LocalDateTime()>& clock_slot() {
  static std::function<platform::LocalDateTime()> clock;
  return clock;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  // Taking 399 off first makes the division round down for negative years: January of year 0 has
  // become y = -1, which gives era -1 and yoe 399, never a negative yoe.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 31 for
  // April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, and 719468 shifts day 0 from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same March-based years and 400-year eras.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399, where a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

std::optional<platform::LocalDateTime> parse_local(std::string_view text) {
  std::size_t at = 0;
  // Reads exactly n digits and moves on only when all are there. Signs are refused, so no field
  // can be negative and the range check below needs lower bounds only for month and day.
  auto number = [&](std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    at += n;
    return true;
  };
  // Moves past the character even on a mismatch, which is why every caller gives up at once on
  // false.
  auto expect = [&](char c) { return at < text.size() && text[at++] == c; };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!number(4, year) || !expect('-') || !number(2, month) || !expect('-') || !number(2, day) || !expect('T') ||
      !number(2, hour) || !expect(':') || !number(2, minute))
    return std::nullopt;
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!number(2, second)) return std::nullopt;
    if (at < text.size() && text[at] == '.') {  // a fraction of a second counts for nothing
      ++at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  int offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at++] == '-' ? -1 : 1;
    int oh = 0, om = 0;
    if (!number(2, oh) || !expect(':') || !number(2, om) || oh > 23 || om > 59) return std::nullopt;
    offset = sign * (oh * 60 + om);
  } else {
    // An offset is required: without one the text would not fix a moment in UTC.
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  const std::int64_t local = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                             hour * 3600 + minute * 60 + second;
  // The offset is what local time is ahead of UTC, so it is subtracted: 10:00 at +01:00 is stored
  // as 09:00 UTC with offset 60.
  return platform::LocalDateTime{local - std::int64_t{offset} * 60, offset};
}

void set_local_clock(std::function<platform::LocalDateTime()> clock) { clock_slot() = std::move(clock); }

platform::LocalDateTime system_local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC, daylight saving included; the offset is kept in minutes.
  return {static_cast<std::int64_t>(now), static_cast<int>(local.tm_gmtoff / 60)};
}

}  // namespace engine

namespace platform {

LocalDateTime local_now() {
  if (const auto& clock = engine::clock_slot()) return clock();
  return engine::system_local_now();
}

std::string format_local(const LocalDateTime& time) {
  const std::int64_t local = time.utc_seconds + std::int64_t{time.offset_minutes} * 60;
  std::int64_t days = local / 86400, rest = local % 86400;
  // Division rounds toward zero, so times before 1970 need a borrowed day: local -1 gives days 0
  // and rest -1, corrected to day -1 and 86399, or 1969-12-31T23:59:59.
  if (rest < 0) rest += 86400, --days;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  engine::civil_from_days(days, y, m, d);
  // The sign is printed on its own, because an offset of -30 has zero hours and would otherwise
  // lose it: "-00:30".
  const int offset = time.offset_minutes < 0 ? -time.offset_minutes : time.offset_minutes;
  char text[96];  // room for any year the arithmetic can give
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld%c%02d:%02d", static_cast<long long>(y), m, d,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60), time.offset_minutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

}  // namespace platform
