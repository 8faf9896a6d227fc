// Descriptor parsing: the version rule, the app list, absent fields and hostile documents.
#include <gtest/gtest.h>

#include <string>

#include "crosspromo/descriptor_json.h"
#include "crosspromo/self_cross_promotion_handler.h"
#include "crosspromo/video_cross_promotion_handler.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

using crosspromo::kMaxDescriptorDepth;
using crosspromo::SelfCrossPromotionHandler;
using crosspromo::VideoCrossPromotionHandler;
using crosspromo_test::LogLines;

// Feeds JSON text straight to the static parseResponse of both handlers, with no game or server
// behind it, and looks at the record that comes back. A table of version values runs through one
// parameterised test, while the other tests write out or generate whole documents. A refusal shows
// in two ways, an empty result and one exact log line for each refused call, so a LogLines must be
// alive before the calls it counts. The two handlers read some fields under different keys but are
// held to the same depth limit.
struct VersionCase {
  const char* name;
  const char* version_json;  // the value after "Version":, or nullptr for no key
  int expected;
};

class VersionRule : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionRule, reads_as_a_32_bit_whole_number_or_zero) {
  const VersionCase& c = GetParam();
  // The value is pasted in raw, so a text case brings its own quotes: 7 gives {"Version": 7},
  // while "12" with its quotes gives {"Version": "12"}.
  const std::string doc = c.version_json ? std::string("{\"Version\": ") + c.version_json + "}" : std::string("{}");
  auto more = SelfCrossPromotionHandler::parseResponse(doc);
  auto video = VideoCrossPromotionHandler::parseResponse(doc);
  // An unusable version does not refuse the document, it only reads as 0. This has to be an ASSERT
  // because both results are dereferenced below.
  ASSERT_TRUE(more && video) << doc;
  EXPECT_EQ(more->Version, c.expected) << doc;
  EXPECT_EQ(video->Version, c.expected) << doc;
  // A document without the app list key is accepted as an empty list.
  EXPECT_EQ(video->AppsCount, 0);
  EXPECT_TRUE(video->Items.empty());
}

// Out of range means 0, not a clamped or wrapped value: 2147483647 is kept and 2147483648, one
// more, reads as 0. Fractions are not rounded either, so 2.5 gives 0 while 4.0 gives 4. Text may
// carry one leading sign and nothing after the digits. The case names become part of the test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionRule,
    ::testing::Values(VersionCase{"missing", nullptr, 0}, VersionCase{"number", "7", 7},
                      VersionCase{"negative", "-3", -3}, VersionCase{"whole_float", "4.0", 4},
                      VersionCase{"fraction", "2.5", 0}, VersionCase{"text_number", "\"12\"", 12},
                      VersionCase{"text_negative", "\"-12\"", -12}, VersionCase{"text_fraction", "\"2.5\"", 0},
                      VersionCase{"text_words", "\"v2\"", 0},
                      VersionCase{"text_plus", "\"+5\"", 5}, VersionCase{"text_two_signs", "\"+-5\"", 0},
                      VersionCase{"text_double_plus", "\"++5\"", 0}, VersionCase{"text_trailing", "\"5 \"", 0},
                      VersionCase{"text_empty", "\"\"", 0}, VersionCase{"huge_number", "1e30", 0},
                      VersionCase{"above_int", "2147483648", 0}, VersionCase{"int_max", "2147483647", 2147483647},
                      VersionCase{"huge_text", "\"99999999999999999999\"", 0}, VersionCase{"boolean", "true", 0},
                      VersionCase{"null", "null", 0}, VersionCase{"object", "{}", 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DescriptorParse, app_list_keeps_document_order_and_absent_fields_stay_absent) {
  auto desc = VideoCrossPromotionHandler::parseResponse(R"({"Version": 2, "AppsList-Android": [
      {"AppTitle": "A", "VideoURL": "http://x/a.mp4", "IsFullScreen": "Yes", "IsLoading": "No", "Id": "com.a"},
      {"AppTitle": "B", "IconUrl": "http://x/wrong-key.png", "Extra": 5}],
      "AppsList-iOS": [{"AppTitle": "never read"}]})");
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->AppsCount, 2);
  ASSERT_EQ(desc->Items.size(), 2u);
  EXPECT_EQ(desc->Items[0].AppTitle, "A");
  EXPECT_EQ(desc->Items[0].IsFullScreen, "Yes");
  EXPECT_EQ(desc->Items[0].IsLoading, "No");
  EXPECT_EQ(desc->Items[1].AppTitle, "B");
  // The video descriptor's key is "IconURL"; "IconUrl" belongs to the more-apps one.
  EXPECT_FALSE(desc->Items[1].IconURL.has_value());
  // Absent is kept apart from empty text: a key that is not in the entry leaves the optional
  // without a value.
  EXPECT_FALSE(desc->Items[1].IsLoading.has_value());
  EXPECT_FALSE(desc->Items[1].IsFullScreen.has_value());

  // No Version key here, and the list is read all the same.
  auto more = SelfCrossPromotionHandler::parseResponse(R"({"AppsList-Android": [{"IconUrl": "http://x/i.png"}]})");
  ASSERT_TRUE(more);
  EXPECT_EQ(more->Items.at(0).IconUrl, "http://x/i.png");
  EXPECT_FALSE(more->Items.at(0).Id.has_value());
}

TEST(DescriptorParse, bad_documents_are_refused_with_the_parse_error_line) {
  // Covers broken syntax, a root that is not an object, a list of the wrong type, entries that are
  // not objects, fields that are not text, and text after the closing brace. Unlike a bad Version,
  // a wrong type in the list refuses the whole document.
  const char* const kBad[] = {
      "",
      "{ broken",
      "[1, 2]",
      "\"text\"",
      R"({"AppsList-Android": {"AppTitle": "not a list"}})",
      R"({"AppsList-Android": "nope"})",
      R"({"AppsList-Android": [1, 2]})",
      R"({"AppsList-Android": [{"AppTitle": 5}]})",
      R"({"AppsList-Android": [{"Id": ["com.a"]}]})",
      R"({"Version": 1} trailing)",
  };
  for (const char* text : kBad) {
    // A fresh recorder for each document starts the count at zero, so the 2 below is one line from
    // each handler's parser.
    LogLines log;
    EXPECT_FALSE(SelfCrossPromotionHandler::parseResponse(text)) << text;
    EXPECT_FALSE(VideoCrossPromotionHandler::parseResponse(text)) << text;
    EXPECT_EQ(log.count("SelfCrossPromo: Json parse error"), 2) << text;
  }
}

TEST(DescriptorParse, nesting_up_to_the_limit_reads_and_one_level_past_it_is_refused) {
  // The outer object is one level; brackets inside a string (after an escaped quote too) count for nothing.
  auto nested = [](int levels) {
    // The outer object uses up one level: nested(3) opens two lists, written as [[]].
    const int lists = levels - 1;
    // The note holds six opening brackets after an escaped quote. A depth count that took that
    // quote for the end of the string would add them and refuse the document at the limit.
    return "{\"Version\": 1, \"Note\": \"a \\\"[[[[{{\", \"x\": " + std::string(lists, '[') + std::string(lists, ']') + "}";
  };
  auto desc = VideoCrossPromotionHandler::parseResponse(nested(kMaxDescriptorDepth));
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->Version, 1);
  EXPECT_TRUE(SelfCrossPromotionHandler::parseResponse(nested(kMaxDescriptorDepth)));

  LogLines log;
  EXPECT_FALSE(VideoCrossPromotionHandler::parseResponse(nested(kMaxDescriptorDepth + 1)));
  EXPECT_FALSE(SelfCrossPromotionHandler::parseResponse(nested(kMaxDescriptorDepth + 1)));
  EXPECT_EQ(log.count("SelfCrossPromo: Json parse error"), 2);
}

TEST(DescriptorParse, huge_documents_do_not_crash) {

  // Wide instead of deep: 20000 entries, yet only three levels (object, list, entry).
  std::string many = "{\"AppsList-Android\": [";
  for (int i = 0; i < 20000; ++i) many += std::string(i ? "," : "") + "{\"AppTitle\": \"" + std::string(50, 'x') + "\"}";
  many += "]}";
  auto big = VideoCrossPromotionHandler::parseResponse(many);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->AppsCount, 20000);

  LogLines log;
  // Nothing but opening brackets, one more than the limit and none of them closed.
  EXPECT_FALSE(VideoCrossPromotionHandler::parseResponse(std::string(kMaxDescriptorDepth + 1, '[')));
  EXPECT_TRUE(log.has("SelfCrossPromo: Json parse error"));
}

}  // namespace
