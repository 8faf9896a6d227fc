// The game's outside links: publishing data set at build time, and store pages built with escaped identifiers.
#pragma once

#include <string>
#include <string_view>

namespace core::links {

/// The publishing default of the store's web address.
inline constexpr std::string_view kDefaultStoreAddress = "https://play.google.com";
/// The publisher's account name on the app store (the developer page's `id`).
inline constexpr std::string_view kPublisherAccount = "Pelican Orchard of Tales";
/// The privacy-policy document.
inline constexpr std::string_view kPrivacyPolicyUrl = "https://pelicanorchard.github.io/privacy-policy.html";

/// Percent-encodes text as a query value: everything but letters, digits and "-._~".
std::string escape_query_value(std::string_view text);

/// "<store address>/store/apps/details?id=<escaped id>"; trailing slashes of the address are dropped.
std::string store_details_url(std::string_view store_address, std::string_view id);
/// The details page of an app through the store's own scheme: "market://details?id=<escaped id>".
std::string market_details_url(std::string_view id);
/// The developer page of the publisher's account on the store's web site.
std::string developer_page_url();

}  // namespace core::links
