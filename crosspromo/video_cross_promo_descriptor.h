// The video promotion descriptor: its version and the promoted apps with their media addresses and flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace crosspromo {

/// One promoted app of the video descriptor; a missing key leaves its field absent (neither "Yes" nor "No").
struct VideoCrossPromoAppItem {
  std::optional<std::string> AppTitle;
  std::optional<std::string> VideoURL;
  std::optional<std::string> IconURL;
  std::optional<std::string> LoadingImageURL;
  std::optional<std::string> Id;
  std::optional<std::string> AccountName;
  std::optional<std::string> IsFullScreen;
  std::optional<std::string> IsLoading;
};

struct VideoCrossPromoDescriptor {
  using AppItem = VideoCrossPromoAppItem;

  int AppsCount = 0;  // always Items.size()
  int Version = 0;
  std::vector<AppItem> Items;
};

}  // namespace crosspromo
