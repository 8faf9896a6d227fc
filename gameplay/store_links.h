// Publishing data: the store pages and documents the link buttons and the rate prompt open.
#pragma once

#include <string>
#include <string_view>

#include "menu/menu_links.h"

namespace gameplay::links {

// One publisher and one privacy policy for the whole game: the garage's links are the source.
/// The publisher's developer page in the store (query key `id`).
inline std::string developer_page() { return menu::developer_page_url(); }
inline constexpr std::string_view kPrivacyPolicy = menu::kPrivacyPolicyUrl;

/// This app's details page through the store's own scheme.
inline std::string store_app_uri(std::string_view application_id) { return menu::store_details_url(application_id); }
/// This app's details page on the store's web site; the identifier is escaped so it stays one query value.
inline std::string store_app_web_page(std::string_view application_id) {
  return "https://play.google.com/store/apps/details?id=" + menu::escape_query_value(application_id);
}

}  // namespace gameplay::links
