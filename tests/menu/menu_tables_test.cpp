// The garage's rules by table: which vehicles unlock by video, where the level list scrolls, how links are escaped.
#include <gtest/gtest.h>

#include "core/store_links.h"
#include "menu/menu_manager.h"

namespace {

using menu::Menu_Manager;

TEST(MenuTables, only_vehicles_3_and_7_unlock_by_video) {
  for (int index = 0; index < 12; ++index)
    EXPECT_EQ(Menu_Manager::is_video_vehicle(index), index == 3 || index == 7) << "vehicle " << index;
}

TEST(MenuTables, level_list_scrolls_by_groups_of_three_from_level_4_to_15) {
  struct Case {
    int unlock_level;
    float scroll;  // negative: left where it is
  };
  const Case cases[] = {{0, -1}, {1, -1}, {3, -1}, {4, 0.2496822f}, {6, 0.2496822f}, {7, 0.4965128f},
                        {9, 0.4965128f}, {10, 0.7462211f}, {12, 0.7462211f}, {13, 0.9953951f},
                        {15, 0.9953951f}, {16, -1}, {-2, -1}};
  for (const Case& c : cases) {
    const float got = Menu_Manager::scroll_for_unlock_level(c.unlock_level);
    if (c.scroll < 0) {
      EXPECT_LT(got, 0.0f) << "UnlockLevel " << c.unlock_level;
    } else {
      EXPECT_FLOAT_EQ(got, c.scroll) << "UnlockLevel " << c.unlock_level;
    }
  }
}

TEST(MenuTables, store_link_escapes_the_identifier_as_one_query_value) {
  EXPECT_EQ(core::links::market_details_url("com.ambulancerescue.game"), "market://details?id=com.ambulancerescue.game");
  // Whatever the identifier holds, it cannot add query keys or leave the link.
  EXPECT_EQ(core::links::market_details_url("a&b=c #d/é"), "market://details?id=a%26b%3Dc%20%23d%2F%C3%A9");
  EXPECT_EQ(core::links::developer_page_url(),
            "https://play.google.com/store/apps/developer?id=Pelican%20Orchard%20of%20Tales");
}

}  // namespace
