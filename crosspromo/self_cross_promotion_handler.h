// The more-apps slot: one promoted app with its image, title and store button, from a cached descriptor.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/store_links.h"
#include "crosspromo/cross_promo_descriptor.h"
#include "crosspromo/descriptor_cache.h"
#include "crosspromo/descriptor_json.h"
#include "crosspromo/step_state.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace crosspromo {

class SelfCrossPromotionHandler : public platform::Component, public DescriptorKeys {
  AMB_COMPONENT(SelfCrossPromotionHandler)
 public:
  using AppItem = CrossPromoDescriptor::AppItem;

  bool logOn = false;
  std::string configFileUrl;
  platform::Image* PromoImage = nullptr;
  platform::Button* PlayBtn = nullptr;
  platform::Text* Description = nullptr;
  /// The store's address in front of "/store/apps/details" (publishing data).
  std::string StoreAddress{core::links::kDefaultStoreAddress};

  std::shared_ptr<const CrossPromoDescriptor> _currentDesc;
  /// Set once this run has started a descriptor download; cleared only by a fresh start of the app.
  static bool _updatesChecked;
  int randomNumberofApps = 0;
  std::string id;

  /// One app object; nullopt when a value has the wrong type.
  static std::optional<AppItem> parseItem(const nlohmann::json& app);
  /// The descriptor in text; nullptr (logged) when it does not parse.
  static std::shared_ptr<const CrossPromoDescriptor> parseResponse(std::string_view text);

  void loadConfig();
  void checkForUpdates();
  platform::Routine DownloadJsonDescriptor();
  platform::Routine updateMoreAppsPage(std::string responseJson, std::shared_ptr<StepState> step);
  platform::Routine updateUI(bool forceReplace, std::shared_ptr<StepState> step);
  platform::Routine downloadImage(int index, std::shared_ptr<const CrossPromoDescriptor> desc,
                                  std::shared_ptr<StepState> step);
  std::function<void()> getBtnAction(const std::string& appId) const;

  void start() override;

 private:
  void info(const std::string& line) const;
  void show_app(int index);

  std::shared_ptr<PendingDescriptor> pending_;  // handed to the fill being started
};

}  // namespace crosspromo
