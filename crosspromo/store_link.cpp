// Store links are built from descriptor identifiers, so they are escaped and checked before the device opens them.
#include "crosspromo/store_link.h"

#include "platform/device.h"
#include "platform/log.h"

namespace crosspromo {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string escape_query_value(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string store_details_url(std::string_view store_address, std::string_view id) {
  while (!store_address.empty() && store_address.back() == '/') store_address.remove_suffix(1);
  return std::string(store_address) + "/store/apps/details?id=" + escape_query_value(id);
}

void open_link(std::string_view url) {
  if (!starts_with_no_case(url, "http://") && !starts_with_no_case(url, "https://")) {
    std::string shown;
    for (char c : url) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    platform::log("SelfCrossPromo: link refused (http and https only): " + shown);
    return;
  }
  // Schemes are case-insensitive; the device expects them in lower case.
  std::string normal(url);
  for (std::size_t i = 0; i < normal.size() && normal[i] != ':'; ++i) {
    if (normal[i] >= 'A' && normal[i] <= 'Z') normal[i] = static_cast<char>(normal[i] - 'A' + 'a');
  }
  platform::device().open_url(normal);
}

std::function<void()> store_page_action(std::string store_address, std::string id) {
  return [address = std::move(store_address), app = std::move(id)] {
    if (app.empty()) {
      platform::log("SelfCrossPromo: no store identifier to open");
      return;
    }
    open_link(store_details_url(address, app));
  };
}

}  // namespace crosspromo
