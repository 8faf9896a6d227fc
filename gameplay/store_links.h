// Publishing data: the store pages and documents the link buttons and the rate prompt open.
#pragma once

#include <string>
#include <string_view>

namespace gameplay::links {

/// The publisher's developer page in the store (query key `id`).
inline constexpr std::string_view kDeveloperPage = "https://play.google.com/store/apps/developer?id=AmbulanceRescueStudio";
inline constexpr std::string_view kPrivacyPolicy = "https://ambulance-rescue.example.org/privacy-policy.html";

/// This app's details page through the store's own scheme.
inline std::string store_app_uri(std::string_view application_id) {
  return "market://details?id=" + std::string(application_id);
}
/// This app's details page on the store's web site.
inline std::string store_app_web_page(std::string_view application_id) {
  return "https://play.google.com/store/apps/details?id=" + std::string(application_id);
}

}  // namespace gameplay::links
