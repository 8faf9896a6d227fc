// The outside links of the menu: publishing data set at build time, and the store link of this app.
#pragma once

#include <string>
#include <string_view>

namespace menu {

/// The publisher's account name on the app store (the developer page's `id`).
inline constexpr std::string_view kPublisherAccount = "Pelican Orchard of Tales";
/// The store's web address of developer pages.
inline constexpr std::string_view kDeveloperPageBase = "https://play.google.com/store/apps/developer?id=";
/// The privacy-policy document.
inline constexpr std::string_view kPrivacyPolicyUrl = "https://pelicanorchard.github.io/privacy-policy.html";
/// The store's own link scheme for an app's details page.
inline constexpr std::string_view kStoreDetailsBase = "market://details?id=";

/// Percent-encodes text as a query value: everything but letters, digits and "-._~".
std::string escape_query_value(std::string_view text);
/// The developer page of the publisher's account.
std::string developer_page_url();
/// The store's details page of an application identifier.
std::string store_details_url(std::string_view application_id);

}  // namespace menu
