// Links the promotions open: the store's details page of an app, with the identifier escaped, http and https only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace crosspromo {

/// The publishing default of the store's address.
inline constexpr const char* kDefaultStoreAddress = "https://play.google.com";

/// Percent-encodes text as a query value (everything but unreserved characters).
std::string escape_query_value(std::string_view text);

/// "<store address>/store/apps/details?id=<escaped id>".
std::string store_details_url(std::string_view store_address, std::string_view id);

/// Hands url to the device when it is an http or https address; refuses anything else with a log line.
void open_link(std::string_view url);

/// A press action that opens the store page of id; it keeps the address and identifier it was made with.
std::function<void()> store_page_action(std::string store_address, std::string id);

}  // namespace crosspromo
