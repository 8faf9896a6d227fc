// Store links are built from descriptor identifiers, so they are escaped and checked before the device opens them.
#include "crosspromo/store_link.h"

#include "core/store_links.h"
#include "platform/device.h"
#include "platform/log.h"

namespace crosspromo {
namespace {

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
    open_link(core::links::store_details_url(address, app));
  };
}

}  // namespace crosspromo
