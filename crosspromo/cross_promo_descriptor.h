// The more-apps descriptor: its version and the promoted apps, as parsed from the downloaded JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace crosspromo {

/// One promoted app of the more-apps descriptor; a missing key leaves its field absent.
struct CrossPromoAppItem {
  std::optional<std::string> AppTitle;
  std::optional<std::string> IconUrl;
  std::optional<std::string> Id;
};

struct CrossPromoDescriptor {
  using AppItem = CrossPromoAppItem;

  int AppsCount = 0;  // always Items.size()
  int Version = 0;
  std::vector<AppItem> Items;
};

}  // namespace crosspromo
