// Date-time arithmetic on the civil calendar, custom-format parsing and the round-trip text.
#include <array>
#include <cstdio>

#include "platform/world_clock.h"

namespace platform {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted to round down: year -1 gives
  // (-1 - 399) / 400 = -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0: 1 March gives 2 / 5 + 1 - 1 = 0, and 1 January gives (153
  // * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 + 135080
  // - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

// The inverse of days_from_civil, through the same March-based eras.
constexpr Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days gathered so far before dividing by 365. For day 0, doe is 135080, so
  // (135080 - 92 + 3 - 0) / 365 gives 369, which is 1969 counted from March.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February move back to the next calendar year, so day 0 comes out as 1970.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr std::int64_t kEpochDays = days_from_civil(1, 1, 1);  // 0001-01-01 from 1970-01-01

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table.
  return m == 2 && leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// Reads the text against the format, one field or literal at a time.
class Reader {
 public:
  Reader(std::string_view text, std::string_view format) : text_(text), format_(format) {}

  // Walks the format with f_ while the helpers move t_ through the text. Any mismatch ends the
  // parse with no value; fields the format lacks keep their defaults, 0001-01-01 00:00:00 at
  // offset 0.
  std::optional<DateTime> run() {
    while (f_ < format_.size()) {
      const char c = format_[f_];
      if (c == '\'' || c == '"') {
        const std::size_t end = format_.find(c, f_ + 1);
        if (end == std::string_view::npos) return std::nullopt;
        if (!literal(format_.substr(f_ + 1, end - f_ - 1))) return std::nullopt;
        f_ = end + 1;
        continue;
      }
      if (c == '\\' && f_ + 1 < format_.size()) {
        if (!literal(format_.substr(f_ + 1, 1))) return std::nullopt;
        f_ += 2;
        continue;
      }
      // The length of a run of equal letters sets the field's width, as in "HH" against "H".
      std::size_t run = 1;
      while (f_ + run < format_.size() && format_[f_ + run] == c) ++run;
      if (c == '.' && run == 1 && f_ + 1 < format_.size() && (format_[f_ + 1] == 'f' || format_[f_ + 1] == 'F')) {
        // A fraction the text leaves out: skip the dot and its f-run together.
        if (t_ >= text_.size() || text_[t_] != '.') {
          f_ += 1;
          while (f_ < format_.size() && (format_[f_] == 'f' || format_[f_] == 'F')) ++f_;
          continue;
        }
      }
      if (!field(c, run)) return std::nullopt;
      f_ += run;
    }
    // Text left over after the format ends is a failure, not ignored.
    if (t_ != text_.size()) return std::nullopt;
    return DateTime::from_parts(year_, month_, day_, hour_, minute_, second_, fraction_, offset_);
  }

 private:
  bool literal(std::string_view s) {
    if (text_.substr(t_, s.size()) != s) return false;
    t_ += s.size();
    return true;
  }
  // Between min and max digits; false when fewer come.
  bool number(std::size_t min, std::size_t max, int& out) {
    std::size_t n = 0;
    long long v = 0;
    while (n < max && t_ + n < text_.size() && text_[t_ + n] >= '0' && text_[t_ + n] <= '9') {
      v = v * 10 + (text_[t_ + n] - '0');
      ++n;
    }
    // Too few digits leave both the position and out untouched.
    if (n < min) return false;
    t_ += n;
    out = static_cast<int>(v);
    return true;
  }
  bool fraction(std::size_t max) {
    std::size_t n = 0;
    std::int64_t v = 0;
    while (n < max && t_ < text_.size() && text_[t_] >= '0' && text_[t_] <= '9') {
      // Digits past the seventh are below a tick: read, then dropped.
      if (n < 7) v = v * 10 + (text_[t_] - '0');
      ++n, ++t_;
    }
    if (n == 0) return false;
    // Scales to seven places, as a tick is 100 ns: "25" is read as 25 and multiplied up to
    // 2,500,000 ticks, a quarter of a second.
    for (std::size_t i = n; i < 7; ++i) v *= 10;
    fraction_ = v;
    return true;
  }
  // The format's next character, looking inside a quoted literal.
  bool next_format_is(char c) const {
    if (f_ < format_.size() && (format_[f_] == '\'' || format_[f_] == '\\'))
      return f_ + 1 < format_.size() && format_[f_ + 1] == c;
    return f_ < format_.size() && format_[f_] == c;
  }
  // Seconds (and a fraction) that the format does not ask for but a service sends anyway.
  void extra_seconds() {
    // The format "HH:mm" thus also accepts "12:30:45".
    if (t_ + 2 < text_.size() && text_[t_] == ':' && text_[t_ + 1] >= '0' && text_[t_ + 1] <= '9') {
      ++t_;
      if (!number(2, 2, second_)) return;
      extra_fraction();
    }
  }
  void extra_fraction() {
    if (t_ + 1 < text_.size() && text_[t_] == '.' && text_[t_ + 1] >= '0' && text_[t_ + 1] <= '9') {
      ++t_;
      fraction(64);
    }
  }
  bool offset(std::size_t run) {
    // A 'Z' is accepted for any width of the offset field and means UTC.
    if (t_ < text_.size() && text_[t_] == 'Z') {
      ++t_;
      offset_ = 0;
      return true;
    }
    if (t_ >= text_.size() || (text_[t_] != '+' && text_[t_] != '-')) return false;
    const int sign = text_[t_] == '-' ? -1 : 1;
    ++t_;
    int h = 0, m = 0;
    if (!number(run == 1 ? 1 : 2, 2, h)) return false;
    // Only "zzz" reads minutes, after a colon; "z" and "zz" take hours alone.
    if (run >= 3) {
      if (!literal(":") || !number(2, 2, m)) return false;
    }
    if (h > 14 || m > 59) return false;
    // The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) = -330.
    offset_ = sign * (h * 60 + m);
    return true;
  }
  bool field(char c, std::size_t run) {
    const std::size_t min = run >= 2 ? 2 : 1;
    switch (c) {
      case 'y':
        return number(run >= 4 ? 4 : 1, run >= 4 ? run : 2, year_);
      case 'M':
        return run <= 2 && number(min, 2, month_);
      case 'd':
        return run <= 2 && number(min, 2, day_);
      case 'H':
        return run <= 2 && number(min, 2, hour_);
      case 'm': {
        if (run > 2 || !number(min, 2, minute_)) return false;
        // Steps past this field to see what the format asks for next, then back, because run()
        // does the real advance. A ':' next means the format reads the seconds itself.
        f_ += run;
        if (!next_format_is(':')) extra_seconds();
        f_ -= run;
        return true;
      }
      case 's': {
        if (run > 2 || !number(min, 2, second_)) return false;
        f_ += run;
        // The fraction is taken here only if the format has no dot or f-run of its own to read it.
        if (!next_format_is('.') && !next_format_is('f') && !next_format_is('F')) extra_fraction();
        f_ -= run;
        return true;
      }
      case 'f':
      case 'F':
        return run <= 7 && fraction(run);
      case 'z':
        return run <= 3 && offset(run);
      default:
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;  // a field we do not read
        return literal(std::string_view(&c, 1));
    }
  }

  std::string_view text_, format_;
  std::size_t t_ = 0, f_ = 0;
  int year_ = 1, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0, offset_ = 0;
  std::int64_t fraction_ = 0;
};

}  // namespace

std::optional<DateTime> DateTime::from_parts(int year, int month, int day, int hour, int minute, int second,
                                             std::int64_t fraction_ticks, int offset_minutes) {
  // The month is tested before days_in_month() is called, which relies on it. The parser leaves
  // range checks on date and time to this point, so 30 February is refused here.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fraction_ticks < 0 ||
      fraction_ticks >= kTicksPerSecond || offset_minutes < -14 * 60 || offset_minutes > 14 * 60)
    return std::nullopt;
  const std::int64_t days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
  // Ticks count the local wall time from 0001-01-01; the offset is stored beside them, not
  // subtracted. 0001-01-02 00:00:01 gives 864,000,000,000 + 10,000,000.
  const std::int64_t ticks =
      days * kTicksPerDay + (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond + fraction_ticks;
  return DateTime{TimeSpan(ticks), offset_minutes};
}

std::optional<DateTime> parse_date_time(std::string_view text, std::string_view format) {
  // The one-letter form stands for the layout that format_round_trip() writes, so its text can be
  // read back.
  if (format == "O" || format == "o") format = "yyyy-MM-dd'T'HH:mm:ss.fffffffzzz";
  return Reader(text, format).run();
}

std::string format_round_trip(const DateTime& t) {
  std::int64_t ticks = t.local.count();
  // Times before 0001-01-01 are written as that date's midnight.
  if (ticks < 0) ticks = 0;
  const std::int64_t days = ticks / kTicksPerDay;
  std::int64_t rest = ticks % kTicksPerDay;
  const Civil c = civil_from_days(days + kEpochDays);
  const auto seconds = static_cast<int>(rest / kTicksPerSecond);
  const auto fraction = static_cast<long long>(rest % kTicksPerSecond);
  // The sign is printed on its own, as -30 / 60 is 0 and would lose it; -30 comes out as "-00:30".
  const int off = t.offset_minutes < 0 ? -t.offset_minutes : t.offset_minutes;
  std::array<char, 64> out{};
  std::snprintf(out.data(), out.size(), "%04lld-%02u-%02uT%02d:%02d:%02d.%07lld%c%02d:%02d",
                static_cast<long long>(c.year), c.month, c.day, seconds / 3600, seconds / 60 % 60, seconds % 60,
                fraction, t.offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
  return out.data();
}

}  // namespace platform
