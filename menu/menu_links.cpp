// Building the menu's store links with their query values escaped.
#include "menu/menu_links.h"

namespace menu {

// Builds store links by joining a fixed base and an escaped value, so that a space or an & in the
// value cannot alter the rest of the link.
std::string escape_query_value(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so bytes from 0x80 up give a table index of 8 to 15, not a negative one. A space
  // (0x20) becomes %20, and each byte of a multi-byte character is escaped separately.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string developer_page_url() { return std::string(kDeveloperPageBase) + escape_query_value(kPublisherAccount); }

std::string store_details_url(std::string_view application_id) {
  return std::string(kStoreDetailsBase) + escape_query_value(application_id);
}

}  // namespace menu
