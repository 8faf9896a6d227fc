// The video handler's promotions: home, loading screen and full screen, each with its eligibility and fallback.
#include <cstdint>

#include "crosspromo/video_cross_promo_utils.h"
#include "crosspromo/video_cross_promotion_handler.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"

namespace crosspromo {
namespace {

using ImageType = VideoCrossPromoUtils::ImageType;

constexpr const char* kHomeFallbackTitle = "Pelican Orchard of Tales";
constexpr const char* kLoadingFallbackTitle = "Pelican Orchard Of Tales";
constexpr const char* kLoadingFallbackAccount = "POTL";

bool is_text(const std::optional<std::string>& flag, const char* value) { return flag && *flag == value; }

void set_text(platform::Text* label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void VideoCrossPromotionHandler::set_button_action(platform::Button* button, std::function<void()> action) {
  if (!button) return;
  // A new set-up replaces the earlier link, so one press opens one page.
  button->remove_all_listeners();
  button->add_listener(std::move(action));
}

void VideoCrossPromotionHandler::set_object_active(platform::Component* widget, bool active) {
  if (widget) widget->game_object().set_active(active);
}

bool VideoCrossPromotionHandler::qualifies(const AppItem& app, Use use) const {
  const bool is_self = app.Id && *app.Id == platform::device().application_id();
  switch (use) {
    case Use::Home:
      return !is_text(app.IsFullScreen, "Yes") && !is_text(app.IsLoading, "Yes") && !is_self;
    case Use::Loading:
      return !is_text(app.IsLoading, "No") && !is_self;
    case Use::FullScreen:
      return !is_text(app.IsFullScreen, "No");
  }
  return false;
}

std::optional<int> VideoCrossPromotionHandler::choose_app(Use use) {
  if (!_currentDesc) return std::nullopt;
  candidates_.clear();
  for (int i = 0; i < _currentDesc->AppsCount; ++i) {
    if (qualifies(_currentDesc->Items[static_cast<std::size_t>(i)], use)) candidates_.push_back(i);
  }
  if (candidates_.empty()) return std::nullopt;
  const int pick = platform::device().random_range(0, static_cast<int>(candidates_.size()));
  return candidates_[static_cast<std::size_t>(pick)];
}

void VideoCrossPromotionHandler::UpdateHomeCrossPromotion() {
  if (!_currentDesc) {
    if (CrossPromoVideoPlayer) {
      CrossPromoVideoPlayer->set_clip(PotlVideo);
      CrossPromoVideoPlayer->prepare();
    }
    set_text(HomeAdGameNameText, kHomeFallbackTitle);
    set_button_action(HomePlayButton, AccountLink());
    // A cache that does not parse would otherwise keep the promotion on its fallback for good.
    if (!configFileUrl.empty() && !_updatesChecked && VideoCrossPromoUtils::ConfigFileExists()) checkForUpdates();
    return;
  }
  std::function<void()> action;
  const std::optional<int> r = choose_app(Use::Home);
  if (r) {
    const AppItem& app = _currentDesc->Items[static_cast<std::size_t>(*r)];
    randomNumberofApps = *r;
    id = app.Id.value_or(std::string());
  }
  if (r && platform::file_exists(VideoCrossPromoUtils::VideoFileName(*r))) {
    const AppItem& app = _currentDesc->Items[static_cast<std::size_t>(*r)];
    if (CrossPromoVideoPlayer) {
      CrossPromoVideoPlayer->set_file(VideoCrossPromoUtils::GetVideoPath(*r));
      CrossPromoVideoPlayer->prepare();
    }
    set_text(HomeAdGameNameText, app.AppTitle.value_or(std::string()));
    action = getBtnAction(id);
  } else {
    if (CrossPromoVideoPlayer) {
      CrossPromoVideoPlayer->set_clip(PotlVideo);
      CrossPromoVideoPlayer->prepare();
    }
    set_text(HomeAdGameNameText, kHomeFallbackTitle);
    action = AccountLink();
  }
  set_button_action(HomePlayButton, std::move(action));
  if (!_updatesChecked) checkForUpdates();
}

void VideoCrossPromotionHandler::PlayLoadingCrossPromotion() {
  if (CrossPromoVideoPlayer) CrossPromoVideoPlayer->stop();
  const std::optional<int> r = choose_app(Use::Loading);
  if (!r) {
    show_loading_fallback();
    return;
  }
  const AppItem& app = _currentDesc->Items[static_cast<std::size_t>(*r)];
  id = app.Id.value_or(std::string());
  std::shared_ptr<platform::Texture> icon;
  if (platform::file_exists(VideoCrossPromoUtils::VideoFileName(*r))) {
    platform::log("video available");
    if (LoadingVideoImage && LoadingPromoVideoPlayer) LoadingVideoImage->texture = LoadingPromoVideoPlayer->target_texture;
    icon = VideoCrossPromoUtils::GetTexture(*r, ImageType::Icon);
    if (LoadingPromoVideoPlayer) {
      LoadingPromoVideoPlayer->set_file(VideoCrossPromoUtils::GetVideoPath(*r));
      LoadingPromoVideoPlayer->prepare();
      LoadingPromoVideoPlayer->is_looping = true;
    }
  } else {
    // A still picture needs both images decoded; anything less shows the fallback.
    icon = VideoCrossPromoUtils::GetTexture(*r, ImageType::Icon);
    auto still = icon ? VideoCrossPromoUtils::GetTexture(*r, ImageType::Promo) : nullptr;
    if (!icon || !still) {
      show_loading_fallback();
      return;
    }
    if (LoadingPromoVideoPlayer) LoadingPromoVideoPlayer->stop();
    if (LoadingVideoImage) LoadingVideoImage->texture = still;
  }
  set_text(LoadingGameNameText, app.AppTitle.value_or(std::string()));
  if (IconImage) IconImage->texture = icon;
  set_text(AccountNameText, app.AccountName.value_or(std::string()));
  set_button_action(LoadingPlayButton, getBtnAction(id));
}

void VideoCrossPromotionHandler::show_loading_fallback() {
  set_text(LoadingGameNameText, kLoadingFallbackTitle);
  set_text(AccountNameText, kLoadingFallbackAccount);
  if (IconImage) IconImage->texture = PotlIcon;
  set_button_action(LoadingPlayButton, AccountLink());
  if (LoadingPromoVideoPlayer) {
    LoadingPromoVideoPlayer->set_clip(PotlVideo);
    LoadingPromoVideoPlayer->prepare();
    LoadingPromoVideoPlayer->is_looping = true;
  }
}

void VideoCrossPromotionHandler::StopLoadingCrossPromotion() {
  if (LoadingPromoVideoPlayer) LoadingPromoVideoPlayer->stop();
}

void VideoCrossPromotionHandler::PlayFullScreenPromoVideo() {
  const std::optional<int> r = choose_app(Use::FullScreen);
  if (!r || !FullScreenVideoPromoImage) {
    // Nothing to promote: the screen stays hidden rather than showing an empty player.
    platform::log("SelfCrossPromo: no app for the full-screen promotion");
    return;
  }
  const AppItem& app = _currentDesc->Items[static_cast<std::size_t>(*r)];
  id = app.Id.value_or(std::string());
  set_button_action(FullScreenVideoPromoImage->game_object().get_component<platform::Button>(), getBtnAction(id));
  FullScreenVideoPromoImage->game_object().set_active(true);
  set_object_active(FullScreenPromoSkipButton, false);
  set_object_active(FullScreenAdCloseButton, false);
  FullScreenTexture = VideoCrossPromoUtils::GetTexture(*r, ImageType::Promo);
  isSkipEnable = false;
  if (!FullScreenPromoPlayer || !platform::file_exists(VideoCrossPromoUtils::VideoFileName(*r))) {
    // No cached video would never play nor end: go straight to the still image and the close button.
    isFullScreenPlaying = false;
    StopFullScreenVideoPromo();
    return;
  }
  FullScreenPromoPlayer->set_file(VideoCrossPromoUtils::GetVideoPath(*r));
  FullScreenVideoPromoImage->texture = FullScreenPromoPlayer->target_texture;
  FullScreenPromoPlayer->prepare();
  isFullScreenPlaying = true;
}

void VideoCrossPromotionHandler::late_update() {
  if (!isFullScreenPlaying || !FullScreenPromoPlayer) return;
  const platform::VideoPlayer& player = *FullScreenPromoPlayer;
  // Frame lengths such as 1/60 s are not exact in a float, so the playback time overshoots a whole
  // second by a fraction of a microsecond: a time that close to the limit is not yet after it.
  constexpr double kSlack = 1e-4;
  if (player.time() > static_cast<double>(TimeToShowSkip) + kSlack && !isSkipEnable) {
    isSkipEnable = true;
    set_object_active(FullScreenPromoSkipButton, true);
  }
  // The frame index never passes the count on our player, so its end (or a file that would not open)
  // also completes the video; otherwise a short video would leave no way to close the screen.
  const bool past_last_frame = static_cast<std::int64_t>(player.frame()) > static_cast<std::int64_t>(player.frame_count());
  if (past_last_frame || player.reached_end() || !player.error().empty()) VideoCompleted();
}

void VideoCrossPromotionHandler::VideoCompleted() {
  isSkipEnable = false;
  isFullScreenPlaying = false;
  set_object_active(FullScreenPromoSkipButton, false);
  set_object_active(FullScreenAdCloseButton, true);
  StopFullScreenVideoPromo();
}

void VideoCrossPromotionHandler::StopFullScreenVideoPromo() {
  if (FullScreenPromoPlayer) FullScreenPromoPlayer->stop();
  isFullScreenPlaying = false;
  set_object_active(FullScreenPromoSkipButton, false);
  set_object_active(FullScreenAdCloseButton, true);
  if (FullScreenVideoPromoImage) FullScreenVideoPromoImage->texture = FullScreenTexture;
}

void VideoCrossPromotionHandler::CloseFullScreenAd() {
  // Closed while still playing (a scene control may do so): the watch ends with it.
  if (isFullScreenPlaying && FullScreenPromoPlayer) FullScreenPromoPlayer->stop();
  isFullScreenPlaying = false;
  set_object_active(FullScreenVideoPromoImage, false);
  set_object_active(FullScreenAdCloseButton, false);
}

void VideoCrossPromotionHandler::LoadingVideoPlayerPrepared(platform::VideoPlayer& source) { source.play(); }

void VideoCrossPromotionHandler::HomePlayerPrepared(platform::VideoPlayer& source) { source.play(); }

void VideoCrossPromotionHandler::LoadingVideoPlayerCompleted(platform::VideoPlayer& source) {
  source.stop();
  source.prepare();
}

void VideoCrossPromotionHandler::HomeVideoPlayerCompleted(platform::VideoPlayer& source) {
  source.stop();
  source.prepare();
}

}  // namespace crosspromo
