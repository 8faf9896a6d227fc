// The more-apps handler: descriptor cache and once-per-run update check, image downloads and the slot fill.
#include "crosspromo/self_cross_promotion_handler.h"

#include "crosspromo/descriptor_codec.h"
#include "crosspromo/descriptor_json.h"
#include "crosspromo/self_cross_promo_utils.h"
#include "crosspromo/store_link.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/web.h"

namespace crosspromo {

bool SelfCrossPromotionHandler::_updatesChecked = false;

void SelfCrossPromotionHandler::info(const std::string& line) const {
  if (logOn) platform::log(line);
}

std::optional<SelfCrossPromotionHandler::AppItem> SelfCrossPromotionHandler::parseItem(const nlohmann::json& app) {
  AppItem item;
  if (!read_text(app, "AppTitle", item.AppTitle) || !read_text(app, "IconUrl", item.IconUrl) ||
      !read_text(app, "Id", item.Id))
    return std::nullopt;
  return item;
}

std::shared_ptr<const CrossPromoDescriptor> SelfCrossPromotionHandler::parseResponse(std::string_view text) {
  return parse_descriptor<CrossPromoDescriptor>(text, std::string(KEY_APPLIST) + KEY_ANDROID, &SelfCrossPromotionHandler::parseItem);
}

void SelfCrossPromotionHandler::loadConfig() {
  auto text = platform::read_file_text(SelfCrossPromoUtils::MORE_APPS_FILENAME);
  _currentDesc = parseResponse(text ? *text : std::string());
}

void SelfCrossPromotionHandler::checkForUpdates() {
  _updatesChecked = true;
  start_routine(DownloadJsonDescriptor());
}

void SelfCrossPromotionHandler::start() {
  if (SelfCrossPromoUtils::ConfigFileExists()) {
    loadConfig();
    start_routine(updateUI(false, std::make_shared<StepState>()));
  } else {
    checkForUpdates();
  }
  info("SelfCrossPromo: data path: " + SelfCrossPromoUtils::GetSettingsFilePath());
}

platform::Routine SelfCrossPromotionHandler::DownloadJsonDescriptor() {
  auto request = platform::web_get(configFileUrl);
  co_await platform::wait_for(request);
  if (!request->succeeded()) {
    platform::log("SelfCrossPromo: WWW error: " + request->error());
    co_return;
  }
  info("SelfCrossPromo: Descriptor downloaded");
  auto step = std::make_shared<StepState>();
  start_routine(updateMoreAppsPage(std::string(request->text()), step));
  co_await wait_step(step);
}

platform::Routine SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson,
                                                                std::shared_ptr<StepState> step) {
  auto desc = parseResponse(responseJson);
  if (!desc) {
    platform::log("SelfCrossPromo: Error parsing downloaded descriptor file");
    step->done = true;
    co_return;
  }
  bool force = false;
  if (SelfCrossPromoUtils::ConfigFileExists()) {
    // The cache is compared through the descriptor in memory; when that is missing (the file did not parse,
    // or another start wrote it meanwhile) the file itself is read, so the rule never runs on nothing.
    auto old = _currentDesc;
    if (!old) {
      auto text = platform::read_file_text(SelfCrossPromoUtils::MORE_APPS_FILENAME);
      if (text) old = parseResponse(*text);
    }
    if (old && desc->Version <= old->Version) {
      info("SelfCrossPromo: Downloaded version is not new.");
      step->done = true;
      co_return;
    }
    if (old) {
      for (int i = desc->AppsCount; i < old->AppsCount; ++i) {
        const std::string name = SelfCrossPromoUtils::ImageFileName(i);
        if (platform::file_exists(name)) platform::delete_file(name);
      }
    }
    force = true;
  } else {
    info("SelfCrossPromo: First time file load");
  }
  if (!platform::write_file_atomic(SelfCrossPromoUtils::MORE_APPS_FILENAME, responseJson))
    platform::log(std::string("SelfCrossPromo: could not write ") + SelfCrossPromoUtils::MORE_APPS_FILENAME);
  _currentDesc = desc;
  auto fill = std::make_shared<StepState>();
  start_routine(updateUI(force, fill));
  co_await wait_step(fill);
  step->done = true;
}

platform::Routine SelfCrossPromotionHandler::updateUI(bool forceReplace, std::shared_ptr<StepState> step) {
  auto desc = _currentDesc;
  if (!desc) {
    platform::log("SelfCrossPromo: desciptor is NULL");
    // A cache that does not parse would otherwise block the promotion for good: ask for a fresh one.
    if (!_updatesChecked && SelfCrossPromoUtils::ConfigFileExists()) checkForUpdates();
    step->done = true;
    co_return;
  }
  for (int i = 0; i < desc->AppsCount; ++i) {
    if (!forceReplace && platform::file_exists(SelfCrossPromoUtils::ImageFileName(i))) continue;
    auto image = std::make_shared<StepState>();
    start_routine(downloadImage(i, desc, image));
    co_await wait_step(image);
    if (!image->result) platform::log("SelfCrossPromo: Failded to load image");
  }
  if (!desc->Items.empty()) {
    const int r = platform::device().random_range(0, static_cast<int>(desc->Items.size()));
    randomNumberofApps = r;
    id = desc->Items[static_cast<std::size_t>(r)].Id.value_or(std::string());
    show_app(r);
  }
  if (!forceReplace && !_updatesChecked) checkForUpdates();
  step->done = true;
}

void SelfCrossPromotionHandler::show_app(int index) {
  const auto& app = _currentDesc->Items[static_cast<std::size_t>(index)];
  if (PromoImage) {
    if (id == platform::device().application_id()) {
      PromoImage->game_object().set_active(false);
    } else {
      // A missing or broken image hides the picture rather than leaving another app's image beside this title.
      auto sprite = SelfCrossPromoUtils::GetSprite(index);
      PromoImage->sprite = sprite;
      PromoImage->game_object().set_active(sprite != nullptr);
    }
  }
  if (PlayBtn) {
    // A refill replaces the earlier link, so one press opens one page.
    PlayBtn->remove_all_listeners();
    PlayBtn->add_listener(getBtnAction(id));
  }
  if (Description) Description->text = app.AppTitle.value_or(std::string());
}

platform::Routine SelfCrossPromotionHandler::downloadImage(int index, std::shared_ptr<const CrossPromoDescriptor> desc,
                                                           std::shared_ptr<StepState> step) {
  auto request = platform::web_get(desc->Items[static_cast<std::size_t>(index)].IconUrl.value_or(std::string()));
  co_await platform::wait_for(request);
  if (!request->succeeded()) {
    platform::log("SelfCrossPromo: WWW error: " + request->error());
  } else {
    const std::string name = SelfCrossPromoUtils::ImageFileName(index);
    step->result = platform::write_file_atomic(name, request->bytes());
    if (!step->result) platform::log("SelfCrossPromo: could not write " + name);
  }
  step->done = true;
}

std::function<void()> SelfCrossPromotionHandler::getBtnAction(const std::string& appId) const {
  return store_page_action(StoreAddress, appId);
}

AMB_REGISTER_COMPONENT(SelfCrossPromotionHandler) {
  b.field("logOn", &SelfCrossPromotionHandler::logOn);
  b.field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl);
  b.field("PromoImage", &SelfCrossPromotionHandler::PromoImage);
  b.field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn);
  b.field("Description", &SelfCrossPromotionHandler::Description);
  b.field("StoreAddress", &SelfCrossPromotionHandler::StoreAddress);
  b.field("_currentDesc", &SelfCrossPromotionHandler::_currentDesc);
  b.field("randomNumberofApps", &SelfCrossPromotionHandler::randomNumberofApps);
  b.field("id", &SelfCrossPromotionHandler::id);
  b.static_field(&SelfCrossPromotionHandler::_updatesChecked);
  b.op("loadConfig", &SelfCrossPromotionHandler::loadConfig);
  b.op("checkForUpdates", &SelfCrossPromotionHandler::checkForUpdates);
}

}  // namespace crosspromo
