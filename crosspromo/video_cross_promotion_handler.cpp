// The video handler's descriptor side: parsing, the cache file, the once-per-run check and the update decision.
#include "crosspromo/video_cross_promotion_handler.h"

#include "crosspromo/descriptor_cache.h"
#include "crosspromo/descriptor_codec.h"
#include "crosspromo/descriptor_json.h"
#include "crosspromo/store_link.h"
#include "crosspromo/video_cross_promo_utils.h"
#include "platform/log.h"
#include "platform/web.h"

namespace crosspromo {

// Handles the descriptor of the video promotions: loading the cached file, downloading a fresh one
// and deciding which media to fetch. start connects the player callbacks, loads the cache or
// begins the download, then updates the home promotion. A downloaded text goes to
// updateMoreAppsPage, which replaces _currentDesc and starts the image and video passes. Those
// passes read _currentDesc and pending_ as they start, so both must be set beforehand. The static
// flag is shared by all instances.
bool VideoCrossPromotionHandler::_updatesChecked = false;

void VideoCrossPromotionHandler::info(const std::string& line) const {
  if (logOn) platform::log(line);
}

std::optional<VideoCrossPromotionHandler::AppItem> VideoCrossPromotionHandler::parseItem(const nlohmann::json& app) {
  AppItem item;
  // The chain stops at the first value of a wrong type. The half-read item is then dropped, and
  // with it the whole descriptor, because parse_descriptor gives up on the first bad app.
  const bool ok = read_text(app, "AppTitle", item.AppTitle) && read_text(app, "VideoURL", item.VideoURL) &&
                  read_text(app, "IconURL", item.IconURL) && read_text(app, "LoadingImageURL", item.LoadingImageURL) &&
                  read_text(app, "Id", item.Id) && read_text(app, "AccountName", item.AccountName) &&
                  read_text(app, "IsFullScreen", item.IsFullScreen) && read_text(app, "IsLoading", item.IsLoading);
  if (!ok) return std::nullopt;
  return item;
}

std::shared_ptr<const VideoCrossPromoDescriptor> VideoCrossPromotionHandler::parseResponse(std::string_view text) {
  // Reads the list "AppsList-Android", the same key as the more-apps descriptor; the item reader
  // and the resulting type differ.
  return parse_descriptor<VideoCrossPromoDescriptor>(text, std::string(KEY_APPLIST) + KEY_ANDROID, &VideoCrossPromotionHandler::parseItem);
}

namespace {

// Index 0 gives VideoCrossPromo_0.mp4, Icon_0.png and Promo_0.png. Both image types are named enum
// values, so the optional names hold a value.
std::vector<std::string> media_of(int index) {
  // In the order they are deleted: the video, the icon, the still image.
  return {VideoCrossPromoUtils::VideoFileName(index),
          *VideoCrossPromoUtils::ImageFileName(index, VideoCrossPromoUtils::ImageType::Icon),
          *VideoCrossPromoUtils::ImageFileName(index, VideoCrossPromoUtils::ImageType::Promo)};
}

const DescriptorCache<VideoCrossPromoDescriptor>& cache() {
  // Created on first use and kept for the rest of the run, so loading, deciding and writing work
  // with the same file name and parser.
  static const DescriptorCache<VideoCrossPromoDescriptor> files(VideoCrossPromoUtils::MORE_APPS_FILENAME,
                                                                &VideoCrossPromotionHandler::parseResponse, &media_of);
  return files;
}

}  // namespace

void VideoCrossPromotionHandler::loadConfig() { _currentDesc = cache().load(); }

void VideoCrossPromotionHandler::checkForUpdates() {
  // The flag itself is handed over, and the download starts only when begin_update_check agrees.
  if (begin_update_check(_updatesChecked)) start_routine(DownloadJsonDescriptor());
}

void VideoCrossPromotionHandler::start() {
  // Either player may be unassigned. The callbacks capture this, which ties their use to the
  // lifetime of the component.
  if (LoadingPromoVideoPlayer) {
    LoadingPromoVideoPlayer->add_loop_point_listener([this](platform::VideoPlayer& p) { LoadingVideoPlayerCompleted(p); });
    LoadingPromoVideoPlayer->add_prepared_listener([this](platform::VideoPlayer& p) { LoadingVideoPlayerPrepared(p); });
  }
  if (CrossPromoVideoPlayer) {
    CrossPromoVideoPlayer->add_loop_point_listener([this](platform::VideoPlayer& p) { HomeVideoPlayerCompleted(p); });
    CrossPromoVideoPlayer->add_prepared_listener([this](platform::VideoPlayer& p) { HomePlayerPrepared(p); });
  }
  // An empty address switches off the cache as well as the download: an existing cache file is not
  // loaded here either.
  if (!configFileUrl.empty()) {
    if (VideoCrossPromoUtils::ConfigFileExists()) {
      loadConfig();
    } else {
      checkForUpdates();
    }
    info("SelfCrossPromo: data path: " + VideoCrossPromoUtils::GetSettingsFilePath());
  } else {
    platform::log("VideoCrossPromotion Disabled" + std::string(38, '.'));
  }
  // Called in every case, so on a first run it may find _currentDesc still null while the download
  // is under way.
  UpdateHomeCrossPromotion();
}

platform::Routine VideoCrossPromotionHandler::DownloadJsonDescriptor() {
  // start has tested the address already, but checkForUpdates is also registered as an operation
  // and can get here without that test.
  if (configFileUrl.empty()) co_return;
  auto request = platform::web_get(configFileUrl, platform::DownloadKind::Descriptor);
  co_await platform::wait_for(request);
  if (!download_succeeded(*request)) co_return;
  info("SelfCrossPromo: Descriptor downloaded");
  // An ordinary call, not a routine to wait for: it starts the passes and returns, so this routine
  // ends while the media may still be loading.
  updateMoreAppsPage(std::string(request->text()));
}

void VideoCrossPromotionHandler::start_media_passes(bool force, std::shared_ptr<PendingDescriptor> pending) {
  // Started in the same frame and not awaited: the two passes run side by side. Each one picks up the
  // pending descriptor as it starts.
  pending_ = std::move(pending);
  start_routine(DownloadImages(force));
  start_routine(DownloadVideos(force));
  // Both passes hold their own copy by now. Clearing the member keeps a pass started later from
  // reporting to this descriptor.
  pending_.reset();
}

void VideoCrossPromotionHandler::updateMoreAppsPage(const std::string& responseJson) {
  const auto update = cache().decide(responseJson, _currentDesc);
  std::shared_ptr<PendingDescriptor> pending;
  switch (update.kind) {
    case UpdateKind::Unreadable:
      return;
    case UpdateKind::NotNew:
      _currentDesc = update.desc;
      // Even without a new version the passes run, unforced, to fill gaps left by earlier
      // failures; files already present are skipped. There is no descriptor to write afterwards,
      // hence the null.
      start_media_passes(false, nullptr);
      info("SelfCrossPromo: Downloaded version is not new.");
      return;
    case UpdateKind::First:
      info("SelfCrossPromo: First time file load");
      // Saved before the media are there. If the run ends early, a later unforced pass can still
      // fetch the missing files.
      cache().write(responseJson);
      break;
    case UpdateKind::Newer:
      // Written when both passes have ended.
      pending = std::make_shared<PendingDescriptor>(cache().file_name(), responseJson, 2);
      break;
  }
  // Must come before the passes start, or they would walk the previous descriptor.
  _currentDesc = update.desc;
  start_media_passes(update.force(), std::move(pending));
}

std::function<void()> VideoCrossPromotionHandler::getBtnAction(const std::string& appId) const {
  return store_page_action(StoreAddress, appId);
}

std::function<void()> VideoCrossPromotionHandler::AccountLink() const {
  // Keeps a copy of AccountURL as it is now; a later change needs a new action. open_link accepts
  // http and https, so an empty address ends in a log line.
  return [url = AccountURL] { open_link(url); };
}

AMB_REGISTER_COMPONENT(VideoCrossPromotionHandler) {
  using H = VideoCrossPromotionHandler;
  b.field("logOn", &H::logOn);
  b.field("configFileUrl", &H::configFileUrl);
  b.field("CrossPromoVideoPlayer", &H::CrossPromoVideoPlayer);
  b.field("LoadingPromoVideoPlayer", &H::LoadingPromoVideoPlayer);
  b.field("FullScreenPromoPlayer", &H::FullScreenPromoPlayer);
  b.field("PromoVideoImage", &H::PromoVideoImage);
  b.field("LoadingVideoImage", &H::LoadingVideoImage);
  b.field("FullScreenVideoPromoImage", &H::FullScreenVideoPromoImage);
  b.field("IconImage", &H::IconImage);
  b.field("AccountNameText", &H::AccountNameText);
  b.field("HomeAdGameNameText", &H::HomeAdGameNameText);
  b.field("LoadingGameNameText", &H::LoadingGameNameText);
  b.field("HomePlayButton", &H::HomePlayButton);
  b.field("LoadingPlayButton", &H::LoadingPlayButton);
  b.field("TimeToShowSkip", &H::TimeToShowSkip);
  b.field("FullScreenPromoSkipButton", &H::FullScreenPromoSkipButton);
  b.field("FullScreenAdCloseButton", &H::FullScreenAdCloseButton);
  b.field("AccountURL", &H::AccountURL);
  b.field("PotlIcon", &H::PotlIcon);
  b.field("PotlVideo", &H::PotlVideo);
  b.field("StoreAddress", &H::StoreAddress);
  // Passes through the Codec in descriptor_codec.h, so the descriptor is read and set as a record
  // with its count, version and items.
  b.field("_currentDesc", &H::_currentDesc);
  b.field("randomNumberofApps", &H::randomNumberofApps);
  b.field("id", &H::id);
  b.field("isSkipEnable", &H::isSkipEnable);
  b.field("isFullScreenPlaying", &H::isFullScreenPlaying);
  b.field("FullScreenTexture", &H::FullScreenTexture);
  b.static_field(&H::_updatesChecked);
  b.op("UpdateHomeCrossPromotion", &H::UpdateHomeCrossPromotion);
  b.op("PlayLoadingCrossPromotion", &H::PlayLoadingCrossPromotion);
  b.op("StopLoadingCrossPromotion", &H::StopLoadingCrossPromotion);
  b.op("PlayFullScreenPromoVideo", &H::PlayFullScreenPromoVideo);
  b.op("VideoCompleted", &H::VideoCompleted);
  b.op("StopFullScreenVideoPromo", &H::StopFullScreenVideoPromo);
  b.op("CloseFullScreenAd", &H::CloseFullScreenAd);
  // Called this way, the check still goes through _updatesChecked, just as it does from start.
  b.op("checkForUpdates", &H::checkForUpdates);
  b.op("loadConfig", &H::loadConfig);
}

}  // namespace crosspromo
