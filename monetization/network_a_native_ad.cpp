// The native ad panel: loads one ad per start and fills the billboard's texts, textures and stars.
#include "monetization/network_a_native_ad.h"

#include <cmath>
#include <string>

#include "monetization/ad_ids.h"
#include "monetization/ads_loader.h"
#include "platform/log.h"
#include "platform/object.h"

namespace monetization {

namespace {

// Fetches one native ad and draws it on scene objects. start() initialises the SDK and calls
// RequestNativeAd(), which keeps a loader in adLoader and hands it this panel as listener. The
// answer arrives through the listener overrides, which pass it to HandleUnifiedNativeAdLoaded() or
// HandleNativeAdFailedToLoad(). A loaded ad is kept in nativeAd, and its parts go to whichever
// scene objects are set. The code here must equal the one NetworkA gives its base class, so that
// both reach the same SDK.
constexpr int kNetworkA = 0;

// Main texture and emission map both, so the picture shows whatever the billboard's lighting.
void show_texture(platform::MeshRenderer* renderer, const platform::TextureRef& texture) {
  // An ad without this picture keeps the texture the scene already had.
  if (!renderer || texture.empty()) return;
  platform::Material& material = renderer->material();
  material.set_texture("_MainTex", texture);
  material.set_texture("_EmissionMap", texture);
}

}  // namespace

void NetworkANativeAd::start() {
  platform::AdNetwork* network = platform::ad_network(kNetworkA);
  // Initialised here too, so the panel does not depend on a NetworkA adapter being in the scene.
  if (network) network->initialize(AdIds::_instance ? AdIds::_instance->NetworkAAppId : std::string());
  RequestNativeAd();
}

void NetworkANativeAd::on_destroy() {
  // Dropping the loader cancels a load in flight, so no handler runs on a panel that is gone.
  adLoader.reset();
}

void NetworkANativeAd::RequestNativeAd() {
  platform::AdNetwork* network = platform::ad_network(kNetworkA);
  // The assignment destroys any earlier loader, so at most one request belongs to the panel at a
  // time.
  adLoader = network ? network->native_ad_loader(AdIds::_instance ? AdIds::_instance->NetworkANativeId
                                                                  : std::string())
                     : nullptr;
  // Covers both a missing SDK and an SDK that gives no loader; both end in the same handler as a
  // failed load.
  if (!adLoader) {
    HandleNativeAdFailedToLoad("no native ads in this build");
    return;
  }
  adLoader->load_ad(this);
}

void NetworkANativeAd::HandleUnifiedNativeAdLoaded(std::shared_ptr<platform::NativeAd> ad) {
  if (!ad) return;
  nativeAd = std::move(ad);
  if (Title) Title->text = nativeAd->headline;
  show_texture(IconRenderer, platform::TextureRef(nativeAd->icon));
  if (ButtonTitle) ButtonTitle->text = nativeAd->call_to_action;
  SetStars(nativeAd->star_rating);
  if (Store) Store->text = nativeAd->store;
  // Emptied first, so a second ad's images replace those of the first instead of following them,
  // and index 0 is the current ad's.
  LTextureImages.clear();
  for (const auto& image : nativeAd->images) LTextureImages.emplace_back(image);
  if (!ArrayTexture.empty() && ArrayTexture[0] && !LTextureImages.empty())
    show_texture(ArrayTexture[0]->get_component<platform::MeshRenderer>(), LTextureImages[0]);
  nativeAd->register_image_objects(ArrayTexture);
}

void NetworkANativeAd::HandleNativeAdFailedToLoad(std::string_view message) {
  if (isDebug) AdsLoader::debug("Native ad failed to load: " + std::string(message));
}

int NetworkANativeAd::lit_stars(double rating, int star_count) {
  if (!(rating > 0) || star_count <= 0) return 0;  // also a rating that is not a number
  // Capping before the cast also keeps huge or infinite ratings out of the int conversion, where
  // they would be undefined behaviour.
  if (rating >= static_cast<double>(star_count)) return star_count;
  // With five stars, 4.4 becomes floor(4.9) = 4 and 4.7 becomes floor(5.2) = 5.
  return static_cast<int>(std::floor(rating + 0.5));
}

void NetworkANativeAd::SetStars(double num) {
  if (!(num > 0)) {
    for (platform::MeshRenderer* star : Stars)
      if (star) star->game_object().set_active(false);
    return;
  }
  // A rating such as 0.3 gets here with lit = 0: the stars take the inactive colour but are not
  // deactivated, as they are for 0.
  const int lit = lit_stars(num, static_cast<int>(Stars.size()));
  for (std::size_t i = 0; i < Stars.size(); ++i) {
    if (!Stars[i]) continue;
    Stars[i]->material().set_color(static_cast<int>(i) < lit ? StarActiveColor : StarInactiveColor);
  }
}

void NetworkANativeAd::OnClick() { platform::log("Bilboard Button Clicked"); }

AMB_REGISTER_COMPONENT(NetworkANativeAd) {
  b.field("IconRenderer", &NetworkANativeAd::IconRenderer);
  b.field("ArrayTexture", &NetworkANativeAd::ArrayTexture);
  b.field("Title", &NetworkANativeAd::Title);
  b.field("ButtonTitle", &NetworkANativeAd::ButtonTitle);
  b.field("Stars", &NetworkANativeAd::Stars);
  b.field("Store", &NetworkANativeAd::Store);
  b.field("StarActiveColor", &NetworkANativeAd::StarActiveColor);
  b.field("StarInactiveColor", &NetworkANativeAd::StarInactiveColor);
  b.field("isDebug", &NetworkANativeAd::isDebug);
  b.field("LTextureImages", &NetworkANativeAd::LTextureImages);
  b.op("RequestNativeAd", &NetworkANativeAd::RequestNativeAd);
  b.op("OnClick", &NetworkANativeAd::OnClick);
}

}  // namespace monetization
