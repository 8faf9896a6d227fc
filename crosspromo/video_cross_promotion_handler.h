// The video promotions: home, loading-screen and full-screen videos of other apps, from a cached descriptor.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store_links.h"
#include "crosspromo/descriptor_cache.h"
#include "crosspromo/descriptor_json.h"
#include "crosspromo/step_state.h"
#include "crosspromo/video_cross_promo_descriptor.h"
#include "platform/image.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/video.h"

namespace crosspromo {

class VideoCrossPromotionHandler : public platform::Component, public DescriptorKeys {
  AMB_COMPONENT(VideoCrossPromotionHandler)
 public:
  using AppItem = VideoCrossPromoDescriptor::AppItem;

  bool logOn = false;
  std::string configFileUrl;
  platform::VideoPlayer* CrossPromoVideoPlayer = nullptr;
  platform::VideoPlayer* LoadingPromoVideoPlayer = nullptr;
  platform::VideoPlayer* FullScreenPromoPlayer = nullptr;
  platform::RawImage* PromoVideoImage = nullptr;  // scene set-up only; never touched here
  platform::RawImage* LoadingVideoImage = nullptr;
  platform::RawImage* FullScreenVideoPromoImage = nullptr;
  platform::RawImage* IconImage = nullptr;
  platform::Text* AccountNameText = nullptr;
  platform::Text* HomeAdGameNameText = nullptr;
  platform::Text* LoadingGameNameText = nullptr;
  platform::Button* HomePlayButton = nullptr;
  platform::Button* LoadingPlayButton = nullptr;
  float TimeToShowSkip = 5.0f;
  platform::Button* FullScreenPromoSkipButton = nullptr;
  platform::Button* FullScreenAdCloseButton = nullptr;
  std::string AccountURL = "https://play.google.com/store/apps/developer?id=Pelican%20Orchard%20of%20Tales";
  std::shared_ptr<platform::Texture> PotlIcon;
  std::shared_ptr<platform::VideoClip> PotlVideo;
  /// The store's address in front of "/store/apps/details" (publishing data).
  std::string StoreAddress{core::links::kDefaultStoreAddress};

  std::shared_ptr<const VideoCrossPromoDescriptor> _currentDesc;
  /// Set once this run has started a descriptor download; cleared only by a fresh start of the app.
  static bool _updatesChecked;
  int randomNumberofApps = 0;
  std::string id;
  bool isSkipEnable = false;
  bool isFullScreenPlaying = false;
  std::shared_ptr<platform::Texture> FullScreenTexture;

  // Descriptor and cache.
  static std::optional<AppItem> parseItem(const nlohmann::json& app);
  static std::shared_ptr<const VideoCrossPromoDescriptor> parseResponse(std::string_view text);
  void loadConfig();
  void checkForUpdates();
  platform::Routine DownloadJsonDescriptor();
  void updateMoreAppsPage(const std::string& responseJson);

  // Media passes.
  platform::Routine DownloadImages(bool isForceReplace);
  platform::Routine DownloadVideos(bool isForceReplace);
  platform::Routine DownloadPromos(int index, std::shared_ptr<const VideoCrossPromoDescriptor> desc,
                                   std::shared_ptr<StepState> step);
  platform::Routine DownloadIcons(int index, std::shared_ptr<const VideoCrossPromoDescriptor> desc,
                                  std::shared_ptr<StepState> step);
  platform::Routine DownloadVideo(int index, std::shared_ptr<const VideoCrossPromoDescriptor> desc,
                                  std::shared_ptr<StepState> step);

  // Promotions.
  void UpdateHomeCrossPromotion();
  void PlayLoadingCrossPromotion();
  void StopLoadingCrossPromotion();
  void PlayFullScreenPromoVideo();
  void VideoCompleted();
  void StopFullScreenVideoPromo();
  void CloseFullScreenAd();
  void LoadingVideoPlayerPrepared(platform::VideoPlayer& source);
  void HomePlayerPrepared(platform::VideoPlayer& source);
  void LoadingVideoPlayerCompleted(platform::VideoPlayer& source);
  void HomeVideoPlayerCompleted(platform::VideoPlayer& source);
  std::function<void()> getBtnAction(const std::string& appId) const;
  std::function<void()> AccountLink() const;

  void start() override;
  // The full-screen watch runs after every update, so it sees this frame's playback time.
  void late_update() override;

 private:
  enum class Use { Home, Loading, FullScreen };
  void info(const std::string& line) const;
  bool qualifies(const AppItem& app, Use use) const;
  /// A uniformly drawn index among the apps that qualify for use; nullopt when none does.
  std::optional<int> choose_app(Use use);
  /// Starts the image pass, then the video pass; a newer descriptor waits in pending until both have ended.
  void start_media_passes(bool force, std::shared_ptr<PendingDescriptor> pending);
  void show_loading_fallback();
  static void set_button_action(platform::Button* button, std::function<void()> action);
  static void set_object_active(platform::Component* widget, bool active);

  std::vector<int> candidates_;
  std::shared_ptr<PendingDescriptor> pending_;  // handed to the passes being started
};

}  // namespace crosspromo
