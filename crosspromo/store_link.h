// Links the promotions open: the store's details page of an app, with the identifier escaped, http and https only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace crosspromo {

/// Hands url to the device when it is an http or https address; refuses anything else with a log line.
void open_link(std::string_view url);

/// A press action that opens the store page of id; it keeps the address and identifier it was made with.
std::function<void()> store_page_action(std::string store_address, std::string id);

}  // namespace crosspromo
