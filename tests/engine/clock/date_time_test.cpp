// Date-time texts: the calendar's custom format, the round-trip text, and arithmetic across offsets.
#include <gtest/gtest.h>

#include "platform/world_clock.h"

namespace {

using platform::DateTime;
using platform::format_round_trip;
using platform::parse_date_time;

// Tests how date-time texts are read, written and reckoned with. parse_date_time turns a text and
// a format into an optional DateTime, and format_round_trip writes it back with seven fraction
// digits and the offset, so that an accepted row can be compared as text. The separate tests below
// then subtract and add durations on parsed values.
constexpr const char* kClockFormat = "yyyy-MM-dd'T'HH:mmzzz";

struct ParseCase {
  const char* text;
  const char* format;
  const char* round_trip;  // nullptr: refused
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, reads_or_refuses) {
  const ParseCase& c = GetParam();
  auto parsed = parse_date_time(c.text, c.format);
  // Refused rows end in this branch. The message dereferences the result only when the check
  // fails, which is when there is a value to show.
  if (!c.round_trip) {
    EXPECT_FALSE(parsed) << c.text << " read as " << format_round_trip(*parsed);
    return;
  }
  // Stops the test on an empty result, which the next line would otherwise dereference.
  ASSERT_TRUE(parsed) << c.text;
  EXPECT_EQ(format_round_trip(*parsed), c.round_trip);
}

// The fraction is filled up or cut to seven digits, not rounded: .123456 becomes .1234560 and
// .123456789 becomes .1234567. Z is written back as +00:00, and so is a text whose format has no
// offset. The edges are covered from both sides: offset +14:00 is read and +15:00 refused, year
// 0001 is read and 0000 refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTable,
    testing::Values(ParseCase{"2026-03-01T10:00+01:00", kClockFormat, "2026-03-01T10:00:00.0000000+01:00"},
                    // Seconds and a fraction the format leaves out are read all the same.
                    ParseCase{"2026-03-01T10:00:07+01:00", kClockFormat, "2026-03-01T10:00:07.0000000+01:00"},
                    ParseCase{"2026-03-01T10:00:07.123456+01:00", kClockFormat, "2026-03-01T10:00:07.1234560+01:00"},
                    ParseCase{"2026-03-01T10:00:07.123456789-05:30", kClockFormat, "2026-03-01T10:00:07.1234567-05:30"},
                    ParseCase{"2026-03-01T10:00:00Z", kClockFormat, "2026-03-01T10:00:00.0000000+00:00"},
                    ParseCase{"2024-02-29T23:59+14:00", kClockFormat, "2024-02-29T23:59:00.0000000+14:00"},
                    ParseCase{"2026-03-02T10:00:00.0000000+01:00", "O", "2026-03-02T10:00:00.0000000+01:00"},
                    ParseCase{"2026-03-02T10:00:00+01:00", "O", "2026-03-02T10:00:00.0000000+01:00"},
                    ParseCase{"0001-01-01T00:00:00.0000000+00:00", "O", "0001-01-01T00:00:00.0000000+00:00"},
                    ParseCase{"9999-12-31T23:59:59.9999999+00:00", "O", "9999-12-31T23:59:59.9999999+00:00"},
                    ParseCase{"01/03/2026 10:00", "dd/MM/yyyy HH:mm", "2026-03-01T10:00:00.0000000+00:00"},
                    ParseCase{"2026-02-29T10:00+01:00", kClockFormat, nullptr},  // not a leap year
                    ParseCase{"2026-13-01T10:00+01:00", kClockFormat, nullptr},
                    ParseCase{"2026-03-01T24:00+01:00", kClockFormat, nullptr},
                    ParseCase{"2026-03-01T10:60+01:00", kClockFormat, nullptr},
                    ParseCase{"2026-03-01T10:00+15:00", kClockFormat, nullptr},
                    ParseCase{"2026-03-01T10:00", kClockFormat, nullptr},  // no offset
                    ParseCase{"2026-03-01T10:00+01:00 ", kClockFormat, nullptr},
                    ParseCase{"2026-03-01", kClockFormat, nullptr}, ParseCase{"", "O", nullptr},
                    ParseCase{"yesterday", "O", nullptr}, ParseCase{"2026-03-01T10:00:00.+01:00", "O", nullptr},
                    ParseCase{"0000-12-31T10:00:00+01:00", "O", nullptr}));

TEST(DateTime, instants_compare_across_offsets) {
  auto paris = parse_date_time("2026-03-02T10:00+01:00", kClockFormat);
  auto london = parse_date_time("2026-03-02T09:00Z", kClockFormat);
  ASSERT_TRUE(paris && london);
  // 10:00 at +01:00 and 09:00 at Z are both 09:00 UTC, so the difference is zero although the
  // local times differ.
  EXPECT_EQ((*paris - *london).count(), 0);
  // Adding a duration keeps the offset: the result is still written at +01:00.
  auto next_day = *paris + std::chrono::hours(24);
  EXPECT_EQ(format_round_trip(next_day), "2026-03-03T10:00:00.0000000+01:00");
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::hours>(*london - next_day).count(), -24);
}

TEST(DateTime, a_day_crosses_months_and_leap_days) {
  // 2024 is a leap year, so one hour after 23:30 on 28 February is 00:30 on the 29th, and 25 hours
  // after is 00:30 on 1 March. The half second must come through unchanged.
  auto t = parse_date_time("2024-02-28T23:30:00.5000000+02:00", "O");
  ASSERT_TRUE(t);
  EXPECT_EQ(format_round_trip(*t + std::chrono::hours(1)), "2024-02-29T00:30:00.5000000+02:00");
  EXPECT_EQ(format_round_trip(*t + std::chrono::hours(25)), "2024-03-01T00:30:00.5000000+02:00");
  EXPECT_EQ(format_round_trip(DateTime::min_value()), "0001-01-01T00:00:00.0000000+00:00");
}

}  // namespace
