// The handlers' fields are reachable by their names, the descriptor in use included, as scenes and scenarios name them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crosspromo/descriptor_codec.h"
#include "crosspromo/self_cross_promotion_handler.h"
#include "crosspromo/video_cross_promotion_handler.h"

namespace {

using crosspromo::SelfCrossPromotionHandler;
using crosspromo::VideoCrossPromotionHandler;
using platform::Json;

// Goes through the field table that each handler type offers by static_type(), finding fields by
// text name and then reading or writing them on bare handler objects, with no game running. The
// first test only checks that the lookups succeed. The other two work on _currentDesc, where get
// turns the descriptor into Json and set does the reverse, returning an empty string on success
// and an error text on refusal.
TEST(HandlerFields, every_field_is_registered_under_its_name) {
  const std::vector<std::string> more_apps = {"logOn",        "configFileUrl", "PromoImage", "PlayBtn",
                                              "Description",  "_currentDesc",  "randomNumberofApps", "id"};
  // EXPECT and not ASSERT, so one run reports every missing name.
  for (const auto& name : more_apps)
    EXPECT_NE(SelfCrossPromotionHandler::static_type().field(name), nullptr) << name;

  const std::vector<std::string> video = {
      "logOn",           "configFileUrl",       "CrossPromoVideoPlayer", "LoadingPromoVideoPlayer",
      "FullScreenPromoPlayer", "PromoVideoImage", "LoadingVideoImage",   "FullScreenVideoPromoImage",
      "IconImage",       "AccountNameText",     "HomeAdGameNameText",    "LoadingGameNameText",
      "HomePlayButton",  "LoadingPlayButton",   "TimeToShowSkip",        "FullScreenPromoSkipButton",
      "FullScreenAdCloseButton", "AccountURL",  "PotlIcon",              "PotlVideo",
      "_currentDesc",    "randomNumberofApps",  "id",                    "isSkipEnable",
      "isFullScreenPlaying", "FullScreenTexture"};
  for (const auto& name : video)
    EXPECT_NE(VideoCrossPromotionHandler::static_type().field(name), nullptr) << name;
}

TEST(HandlerFields, descriptor_in_use_reads_as_its_record_and_none_as_null) {
  SelfCrossPromotionHandler more;
  VideoCrossPromotionHandler video;
  const platform::FieldInfo* more_desc = SelfCrossPromotionHandler::static_type().field("_currentDesc");
  const platform::FieldInfo* video_desc = VideoCrossPromotionHandler::static_type().field("_currentDesc");
  ASSERT_TRUE(more_desc && video_desc);
  // A handler that has not been given a descriptor yet reads as null, not as an empty record.
  EXPECT_TRUE(more_desc->get(more).is_null());
  EXPECT_TRUE(video_desc->get(video).is_null());

  more._currentDesc = SelfCrossPromotionHandler::parseResponse(
      R"({"Version": 3, "AppsList-Android": [{"AppTitle": "A", "IconUrl": "http://x/a.png", "Id": "com.a"}, {"Id": "com.b"}]})");
  // The record uses its own layout, Items and AppsCount in place of the document's
  // AppsList-Android. Fields that were absent are left out, so the second item holds nothing but
  // its Id.
  EXPECT_EQ(more_desc->get(more),
            Json::parse(R"({"AppsCount": 2, "Version": 3, "Items": [{"AppTitle": "A", "IconUrl": "http://x/a.png",
                            "Id": "com.a"}, {"Id": "com.b"}]})"));

  // IconUrl is not a key the video parser reads, so it is dropped on parsing and cannot show up in
  // the record.
  video._currentDesc = VideoCrossPromotionHandler::parseResponse(
      R"({"Version": 1, "AppsList-Android": [{"AppTitle": "V", "IsLoading": "No", "IconUrl": "other key"}]})");
  EXPECT_EQ(video_desc->get(video),
            Json::parse(R"({"AppsCount": 1, "Version": 1, "Items": [{"AppTitle": "V", "IsLoading": "No"}]})"));
}

TEST(HandlerFields, descriptor_in_use_is_set_from_a_record_or_cleared_by_null) {
  VideoCrossPromotionHandler video;
  platform::NullResolver none;
  const platform::FieldInfo* field = VideoCrossPromotionHandler::static_type().field("_currentDesc");
  ASSERT_TRUE(field);

  // The empty second item is valid: it still counts as an item, with its fields absent.
  const Json record = Json::parse(
      R"({"AppsCount": 9, "Version": 4, "Items": [{"AppTitle": "T", "IsFullScreen": "Yes"}, {}]})");
  EXPECT_EQ(field->set(video, record, none), "");
  ASSERT_TRUE(video._currentDesc);
  EXPECT_EQ(video._currentDesc->Version, 4);
  EXPECT_EQ(video._currentDesc->AppsCount, 2);  // follows the items, whatever the record says
  EXPECT_EQ(video._currentDesc->Items[0].IsFullScreen, "Yes");
  EXPECT_FALSE(video._currentDesc->Items[1].IsLoading.has_value());

  // Stricter than parseResponse, which reads a Version of 2.5 as 0: here it is an error. The two
  // large values guard against narrowing, since cut to 32 bits 4294967296 would become 0 and
  // 18446744073709551615 would become -1.
  const char* const kBad[] = {R"("text")", R"({"Version": 2.5})", R"({"Version": 4294967296})",
                              R"({"Version": 18446744073709551615})", R"({"Items": {}})", R"({"Items": [1]})",
                              R"({"Items": [{"Id": 7}]})"};
  for (const char* bad : kBad) EXPECT_NE(field->set(video, Json::parse(bad), none), "") << bad;
  EXPECT_EQ(video._currentDesc->Version, 4);  // a refused record changes nothing

  // nullptr turns into a Json null, which is accepted and drops the version 4 descriptor.
  EXPECT_EQ(field->set(video, nullptr, none), "");
  EXPECT_FALSE(video._currentDesc);
}

}  // namespace
