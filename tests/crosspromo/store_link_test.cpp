// Store links: identifiers escaped as query values, and only http and https handed to the device.
#include <gtest/gtest.h>

#include "core/store_links.h"
#include "crosspromo/store_link.h"
#include "engine/device/sim_device.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

// Follows a store link from the app identifier to the address the device is asked to open:
// building it, filtering it by scheme, and wrapping it in an action to run later. The tests that
// open links put a SimDevice in place of the platform device and read back the addresses it
// recorded.
TEST(StoreLink, identifier_is_escaped_as_a_query_value) {
  struct Case {
    const char* id;
    const char* url;
  };
  // Escaping goes byte by byte: the accented letter is two bytes in UTF-8 and becomes %C3%A9. Dots
  // stay, but slashes turn into %2F, so ../ cannot alter the path.
  const Case kCases[] = {
      {"com.example.game", "https://play.google.com/store/apps/details?id=com.example.game"},
      {"a b&c=d#e", "https://play.google.com/store/apps/details?id=a%20b%26c%3Dd%23e"},
      {"../../x?y", "https://play.google.com/store/apps/details?id=..%2F..%2Fx%3Fy"},
      {"\xC3\xA9\n", "https://play.google.com/store/apps/details?id=%C3%A9%0A"},
      {"", "https://play.google.com/store/apps/details?id="},
  };
  for (const Case& c : kCases) EXPECT_EQ(core::links::store_details_url("https://play.google.com/", c.id), c.url);
}

TEST(StoreLink, only_http_and_https_reach_the_device) {
  engine::SimDevice device;
  platform::Device* previous = platform::set_device(&device);
  crosspromo_test::LogLines log;
  const char* const kRefused[] = {"javascript:alert(1)", "file:///etc/passwd", "intent://x", "market://details?id=a",
                                  "", "httpx://a", " https://a"};
  for (const char* url : kRefused) crosspromo::open_link(url);
  // The scheme is matched without regard to case and reaches the device in lower case.
  crosspromo::open_link("HTTPS://play.google.com/store/apps/details?id=a");
  crosspromo::open_link("http://example.com/");
  // With an empty identifier the action opens nothing and logs no refusal, so the totals stay at 2
  // addresses and 7 refusals.
  crosspromo::store_page_action("https://play.google.com", "")();
  // Put back before the ASSERT, which may leave the test early while the platform still points at
  // a local device.
  platform::set_device(previous);

  ASSERT_EQ(device.urls().size(), 2u);
  EXPECT_EQ(device.urls()[0], "https://play.google.com/store/apps/details?id=a");
  EXPECT_EQ(device.urls()[1], "http://example.com/");
  int refused = 0;
  for (const auto& line : log.lines) refused += line.rfind("SelfCrossPromo: link refused", 0) == 0 ? 1 : 0;
  EXPECT_EQ(refused, 7);
}

TEST(StoreLink, action_keeps_the_identifier_it_was_made_with) {
  engine::SimDevice device;
  platform::Device* previous = platform::set_device(&device);
  std::string id = "com.first";
  auto action = crosspromo::store_page_action("https://store.example", id);
  // Changed between making the action and running it, to show that the action does not follow the
  // variable.
  id = "com.second";
  action();
  platform::set_device(previous);
  ASSERT_EQ(device.urls().size(), 1u);
  EXPECT_EQ(device.urls()[0], "https://store.example/store/apps/details?id=com.first");
}

}  // namespace
