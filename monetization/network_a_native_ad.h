// The native ad panel: one NetworkA native ad drawn on objects of the 3D scene (a billboard).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace monetization {

/// Loads one native ad on its first frame and fills the billboard: headline, icon, main image,
/// call-to-action, star rating and store name. A failed load leaves the scene's own texts and textures.
class NetworkANativeAd : public platform::Component, public platform::NativeAdListener {
  AMB_COMPONENT(NetworkANativeAd)
 public:
  platform::MeshRenderer* IconRenderer = nullptr;
  /// The first shows the main image; all count as the ad's image objects (touches on them are clicks).
  std::vector<platform::GameObject*> ArrayTexture;
  platform::Text* Title = nullptr;
  platform::Text* ButtonTitle = nullptr;
  /// One renderer per star, in order.
  std::vector<platform::MeshRenderer*> Stars;
  platform::Text* Store = nullptr;
  platform::Color StarActiveColor{1, 0.8f, 0, 1};
  platform::Color StarInactiveColor{0.5f, 0.5f, 0.5f, 1};
  bool isDebug = true;
  std::unique_ptr<platform::NativeAdLoader> adLoader;
  std::shared_ptr<platform::NativeAd> nativeAd;
  std::vector<platform::TextureRef> LTextureImages;

  void start() override;
  void on_destroy() override;

  /// A loader for NetworkANativeId, listened to by this panel, asking for one ad.
  void RequestNativeAd();
  void HandleUnifiedNativeAdLoaded(std::shared_ptr<platform::NativeAd> ad);
  void HandleNativeAdFailedToLoad(std::string_view message);
  /// Not above 0: every star object is deactivated. Otherwise the first round(num) stars are lit
  /// (half up: 3.5 lights four), the rest unlit; ratings above the star count light them all.
  void SetStars(double num);
  /// For a button on the billboard.
  void OnClick();

  /// How many of `star_count` stars a rating lights (0 for a rating not above 0, or not a number).
  static int lit_stars(double rating, int star_count);

  void on_native_ad_loaded(std::shared_ptr<platform::NativeAd> ad) override {
    HandleUnifiedNativeAdLoaded(std::move(ad));
  }
  void on_native_ad_failed(std::string_view message) override { HandleNativeAdFailedToLoad(message); }
};

}  // namespace monetization
