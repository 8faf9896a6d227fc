// Which web addresses the game may fetch: http and https only, with nothing hidden in them.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Why url may not be fetched, as a readable text; empty when it may.
std::string web_url_refusal(std::string_view url);

}  // namespace engine
