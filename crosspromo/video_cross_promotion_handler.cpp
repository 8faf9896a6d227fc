// The video handler's descriptor side: parsing, the cache file, the once-per-run check and the update decision.
#include "crosspromo/video_cross_promotion_handler.h"

#include "crosspromo/descriptor_codec.h"
#include "crosspromo/descriptor_json.h"
#include "crosspromo/store_link.h"
#include "crosspromo/video_cross_promo_utils.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/web.h"

namespace crosspromo {

bool VideoCrossPromotionHandler::_updatesChecked = false;

void VideoCrossPromotionHandler::info(const std::string& line) const {
  if (logOn) platform::log(line);
}

std::optional<VideoCrossPromotionHandler::AppItem> VideoCrossPromotionHandler::parseItem(const nlohmann::json& app) {
  AppItem item;
  const bool ok = read_text(app, "AppTitle", item.AppTitle) && read_text(app, "VideoURL", item.VideoURL) &&
                  read_text(app, "IconURL", item.IconURL) && read_text(app, "LoadingImageURL", item.LoadingImageURL) &&
                  read_text(app, "Id", item.Id) && read_text(app, "AccountName", item.AccountName) &&
                  read_text(app, "IsFullScreen", item.IsFullScreen) && read_text(app, "IsLoading", item.IsLoading);
  if (!ok) return std::nullopt;
  return item;
}

std::shared_ptr<const VideoCrossPromoDescriptor> VideoCrossPromotionHandler::parseResponse(std::string_view text) {
  return parse_descriptor<VideoCrossPromoDescriptor>(text, std::string(KEY_APPLIST) + KEY_ANDROID, &VideoCrossPromotionHandler::parseItem);
}

void VideoCrossPromotionHandler::loadConfig() {
  auto text = platform::read_file_text(VideoCrossPromoUtils::MORE_APPS_FILENAME);
  _currentDesc = parseResponse(text ? *text : std::string());
}

void VideoCrossPromotionHandler::checkForUpdates() {
  // No network: nothing is asked and the flag stays clear, so a later start tries again.
  if (!platform::device().internet_reachable()) return;
  start_routine(DownloadJsonDescriptor());
  _updatesChecked = true;
}

void VideoCrossPromotionHandler::start() {
  if (LoadingPromoVideoPlayer) {
    LoadingPromoVideoPlayer->add_loop_point_listener([this](platform::VideoPlayer& p) { LoadingVideoPlayerCompleted(p); });
    LoadingPromoVideoPlayer->add_prepared_listener([this](platform::VideoPlayer& p) { LoadingVideoPlayerPrepared(p); });
  }
  if (CrossPromoVideoPlayer) {
    CrossPromoVideoPlayer->add_loop_point_listener([this](platform::VideoPlayer& p) { HomeVideoPlayerCompleted(p); });
    CrossPromoVideoPlayer->add_prepared_listener([this](platform::VideoPlayer& p) { HomePlayerPrepared(p); });
  }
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
  UpdateHomeCrossPromotion();
}

platform::Routine VideoCrossPromotionHandler::DownloadJsonDescriptor() {
  if (configFileUrl.empty()) co_return;
  auto request = platform::web_get(configFileUrl);
  co_await platform::wait_for(request);
  if (!request->succeeded()) {
    platform::log("SelfCrossPromo: WWW error: " + request->error());
    co_return;
  }
  info("SelfCrossPromo: Descriptor downloaded");
  updateMoreAppsPage(std::string(request->text()));
}

void VideoCrossPromotionHandler::start_media_passes(bool force) {
  // Started in the same frame and not awaited: the two passes run side by side.
  start_routine(DownloadImages(force));
  start_routine(DownloadVideos(force));
}

void VideoCrossPromotionHandler::updateMoreAppsPage(const std::string& responseJson) {
  auto desc = parseResponse(responseJson);
  if (!desc) {
    platform::log("SelfCrossPromo: Error parsing downloaded descriptor file");
    return;
  }
  bool force = false;
  if (VideoCrossPromoUtils::ConfigFileExists()) {
    // Compared with the descriptor in memory; when there is none (the cache did not parse at start, or
    // another start wrote it since), with the file itself, so the rule never runs on nothing.
    auto old = _currentDesc;
    if (!old) {
      auto text = platform::read_file_text(VideoCrossPromoUtils::MORE_APPS_FILENAME);
      if (text) old = parseResponse(*text);
    }
    if (old && desc->Version <= old->Version) {
      _currentDesc = old;
      start_media_passes(false);
      info("SelfCrossPromo: Downloaded version is not new.");
      return;
    }
    if (old) {
      for (int i = desc->AppsCount; i < old->AppsCount; ++i) {
        const std::string names[] = {VideoCrossPromoUtils::VideoFileName(i),
                                     *VideoCrossPromoUtils::ImageFileName(i, VideoCrossPromoUtils::ImageType::Icon),
                                     *VideoCrossPromoUtils::ImageFileName(i, VideoCrossPromoUtils::ImageType::Promo)};
        for (const auto& name : names) {
          if (platform::file_exists(name)) platform::delete_file(name);
        }
      }
    }
    force = true;
  } else {
    info("SelfCrossPromo: First time file load");
  }
  if (!platform::write_file_atomic(VideoCrossPromoUtils::MORE_APPS_FILENAME, responseJson))
    platform::log(std::string("SelfCrossPromo: could not write ") + VideoCrossPromoUtils::MORE_APPS_FILENAME);
  _currentDesc = desc;
  start_media_passes(force);
}

std::function<void()> VideoCrossPromotionHandler::getBtnAction(const std::string& appId) const {
  return store_page_action(StoreAddress, appId);
}

std::function<void()> VideoCrossPromotionHandler::AccountLink() const {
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
  b.op("checkForUpdates", &H::checkForUpdates);
  b.op("loadConfig", &H::loadConfig);
}

}  // namespace crosspromo
