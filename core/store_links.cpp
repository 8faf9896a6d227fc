// Store links carry identifiers from outside (descriptors, the device), so each one is escaped as one query value.
#include "core/store_links.h"

namespace core::links {

// Builds store links by joining fixed paths with identifiers that pass through one escaper first.
// The escaper works byte by byte, so a multi-byte UTF-8 character becomes several %XX groups, and
// "a&b" becomes "a%26b" and cannot start a second parameter.
std::string escape_query_value(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, because a negative char would shift to a negative index into kHex. Byte 0xC3 gives
    // 12 and 3, written "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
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

std::string market_details_url(std::string_view id) { return "market://details?id=" + escape_query_value(id); }

std::string developer_page_url() {
  return std::string(kDefaultStoreAddress) + "/store/apps/developer?id=" + escape_query_value(kPublisherAccount);
}

}  // namespace core::links
