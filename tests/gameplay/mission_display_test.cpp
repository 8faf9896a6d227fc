// The countdown text and the star rating of the mission display, as tables of cases.
#include <gtest/gtest.h>

#include "gameplay/ui_manager.h"

namespace {

using gameplay::_UIManager;

TEST(MissionDisplay, countdown_text_shows_minutes_within_the_hour_and_truncated_seconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {
      {125.4f, "02:05"}, {9.99f, "00:09"},   {59.999f, "00:59"}, {59.9996f, "01:00"},  // rounded to the millisecond
      {60.0f, "01:00"},  {3725.0f, "02:05"}, {0.0f, "00:00"},    {-0.5f, "00:00"},     {-0.9f, "00:00"},
      {-1.5f, "00:-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(_UIManager::time_span_text(c.seconds), c.text) << c.seconds;
}

TEST(MissionDisplay, stars_follow_whole_seconds_left_against_40_and_30_percent_of_the_limit) {
  struct Case {
    int left, limit, stars;
  };
  const Case cases[] = {
      {50, 120, 3}, {48, 120, 3}, {47, 120, 2}, {40, 120, 2}, {36, 120, 2}, {35, 120, 1}, {20, 120, 1},
      {0, 120, 1},  {120, 120, 3},
      // Integer division: 25 s limit gives 10 and 7.
      {10, 25, 3},  {9, 25, 2},   {7, 25, 2},   {6, 25, 1},
      // No limit at all rates every run 3 stars rather than dividing by it.
      {0, 0, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(_UIManager::stars_for(c.left, c.limit), c.stars) << c.left << "/" << c.limit;
}

}  // namespace
