// What a world-clock answer must hold to give the time.
#include <gtest/gtest.h>

#include "engine/clock/world_clock_service.h"

namespace {

// Feeds answer bodies to WorldClockFetch::read_answer, which returns an empty text when the body
// gives a time and the reason when it does not.
struct AnswerCase {
  const char* body;
  const char* error_start;  // "" when the answer serves
};

class AnswerTable : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTable, serves_or_says_why) {
  platform::WorldClockQuery query;
  // The datetime in the body is read by this format, though seconds and a fraction may be present
  // as well.
  query.format = "yyyy-MM-dd'T'HH:mmzzz";
  engine::WorldClockFetch fetch(query, 0);  // no address: its own attempt fails at once
  const std::string why = fetch.read_answer(GetParam().body);
  // Only the start of the reason is compared, so a row need not spell out its whole message.
  EXPECT_EQ(why.substr(0, std::string(GetParam().error_start).size()), GetParam().error_start) << why;
  // An empty expected start matches any reason above, so this line is what catches a good body
  // being refused.
  EXPECT_EQ(why.empty(), std::string(GetParam().error_start).empty()) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AnswerTable,
    testing::Values(AnswerCase{R"({"datetime": "2026-03-01T10:00:00+01:00"})", ""},
                    AnswerCase{R"({"utc_offset": "+01:00", "datetime": "2026-03-01T10:00:00.123456+01:00"})", ""},
                    AnswerCase{R"({"datetime": "2026-03-01T10:00+01:00"})", ""},
                    AnswerCase{R"({"datetime": "2026-03-01 10:00"})", "the datetime \"2026-03-01 10:00\" does not fit"},
                    AnswerCase{R"({"datetime": 1772355600})", "the answer has no \"datetime\" text"},
                    AnswerCase{R"({"time": "2026-03-01T10:00:00+01:00"})", "the answer has no \"datetime\" text"},
                    AnswerCase{R"(["2026-03-01T10:00:00+01:00"])", "the answer is not a JSON object"},
                    AnswerCase{"", "the answer is not a JSON object"},
                    AnswerCase{"<html>busy</html>", "the answer is not a JSON object: \"<html>busy</html>\""}));

}  // namespace
