// The video handler's media passes: images and videos of the descriptor's apps fetched into the cache.
#include "crosspromo/descriptor_cache.h"
#include "crosspromo/video_cross_promo_utils.h"
#include "crosspromo/video_cross_promotion_handler.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/web.h"

namespace crosspromo {
namespace {

using ImageType = VideoCrossPromoUtils::ImageType;

// Fetches the media of the current descriptor in two passes, one for pictures and one for videos.
// Each pass copies _currentDesc and pending_ as it starts, then walks the apps by index, starting
// a child routine per file and waiting for its StepState, so a pass loads one file at a time.
// Failed files are logged and the walk goes on. At the end of its list a pass reports to the
// pending descriptor it shares with the other one.
bool is_yes(const std::optional<std::string>& flag) { return flag && *flag == "Yes"; }

// The index must lie inside Items. The passes keep to that by stopping at AppsCount, which parsing
// sets to the size of Items.
const VideoCrossPromoAppItem& app_at(const VideoCrossPromoDescriptor& desc, int index) {
  return desc.Items[static_cast<std::size_t>(index)];
}

}  // namespace

// A pass that walks its whole list tells the pending descriptor; one stopped on the way (its scene left,
// the game killed) never does, and the update runs again at a later start.
platform::Routine VideoCrossPromotionHandler::DownloadVideos(bool isForceReplace) {
  auto desc = _currentDesc;
  auto pending = pending_;
  if (!desc) {
    platform::log("SelfCrossPromo: desciptor is NULL");
    co_return;
  }
  for (int i = 0; i < desc->AppsCount; ++i) {
    if (!isForceReplace && platform::file_exists(VideoCrossPromoUtils::VideoFileName(i))) continue;
    auto step = std::make_shared<StepState>();
    start_routine(DownloadVideo(i, desc, step));
    co_await wait_step(step);
    if (!step->result) platform::log("SelfCrossPromo: Failded to load videos");
  }
  // Reached after failed downloads as well: the pass counts as ended once the list has been
  // walked, whether or not the files arrived.
  if (pending) pending->pass_ended();
}

platform::Routine VideoCrossPromotionHandler::DownloadImages(bool isForceReplace) {
  auto desc = _currentDesc;
  auto pending = pending_;
  if (!desc) co_return;
  for (int u = 0; u < desc->AppsCount; ++u) {
    const AppItem& app = app_at(*desc, u);
    // Pictures are fetched when at least one flag is exactly "Yes"; an absent flag or "yes" does
    // not count.
    if (!is_yes(app.IsFullScreen) && !is_yes(app.IsLoading)) continue;
    const std::string promo = *VideoCrossPromoUtils::ImageFileName(u, ImageType::Promo);
    // A "-" as address skips the still image and goes on to the icon. An absent address is not
    // equal to "-", so it still leads to a download attempt, with empty text as the address.
    if ((isForceReplace || !platform::file_exists(promo)) && app.LoadingImageURL != "-") {
      auto step = std::make_shared<StepState>();
      start_routine(DownloadPromos(u, desc, step));
      co_await wait_step(step);
      if (!step->result) {
        // The icon of this app waits for a later pass.
        platform::log("SelfCrossPromo: Failded to load image");
        continue;
      }
    }
    const std::string icon = *VideoCrossPromoUtils::ImageFileName(u, ImageType::Icon);
    // Also reached when the still image was already there, so a lost icon is fetched again on its
    // own.
    if (isForceReplace || !platform::file_exists(icon)) {
      auto step = std::make_shared<StepState>();
      start_routine(DownloadIcons(u, desc, step));
      co_await wait_step(step);
      if (!step->result) platform::log("SelfCrossPromo: Failded to load image");
    }
  }
  if (pending) pending->pass_ended();
}

platform::Routine VideoCrossPromotionHandler::DownloadPromos(int index, std::shared_ptr<const VideoCrossPromoDescriptor> desc,
                                                             std::shared_ptr<StepState> step) {
  // Not a coroutine itself: the address is copied out of the descriptor during this call, and the
  // routine of fetch_into is returned. Dereferencing the name is fine because Promo is a named
  // ImageType.
  return fetch_into(app_at(*desc, index).LoadingImageURL.value_or(std::string()),
                    *VideoCrossPromoUtils::ImageFileName(index, ImageType::Promo), platform::DownloadKind::Image,
                    std::move(step));
}

platform::Routine VideoCrossPromotionHandler::DownloadIcons(int index, std::shared_ptr<const VideoCrossPromoDescriptor> desc,
                                                            std::shared_ptr<StepState> step) {
  return fetch_into(app_at(*desc, index).IconURL.value_or(std::string()),
                    *VideoCrossPromoUtils::ImageFileName(index, ImageType::Icon), platform::DownloadKind::Image,
                    std::move(step));
}

platform::Routine VideoCrossPromotionHandler::DownloadVideo(int index, std::shared_ptr<const VideoCrossPromoDescriptor> desc,
                                                            std::shared_ptr<StepState> step) {
  return fetch_into(app_at(*desc, index).VideoURL.value_or(std::string()), VideoCrossPromoUtils::VideoFileName(index),
                    platform::DownloadKind::Video, std::move(step));
}

}  // namespace crosspromo
