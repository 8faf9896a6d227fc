// The more-apps handler: descriptor cache and once-per-run update check, image downloads and the slot fill.
#include "crosspromo/self_cross_promotion_handler.h"

#include "crosspromo/descriptor_cache.h"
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

// Fills one promotion slot with a randomly picked app from a cached or downloaded descriptor. With
// a cache file, start loads it and runs updateUI; without one it goes to the download. A
// downloaded text passes through updateMoreAppsPage, which compares it with _currentDesc and then
// runs updateUI to fetch images and show an app. Routines report their end through a StepState, so
// an exit that left done unset would leave the waiting routine stuck. The flag here is static and
// so shared by all instances.
bool SelfCrossPromotionHandler::_updatesChecked = false;

void SelfCrossPromotionHandler::info(const std::string& line) const {
  if (logOn) platform::log(line);
}

std::optional<SelfCrossPromotionHandler::AppItem> SelfCrossPromotionHandler::parseItem(const nlohmann::json& app) {
  AppItem item;
  // A missing or null key passes and leaves its field absent. One value of another type, such as a
  // numeric Id, rejects the app, and parse_descriptor then drops the whole descriptor.
  if (!read_text(app, "AppTitle", item.AppTitle) || !read_text(app, "IconUrl", item.IconUrl) ||
      !read_text(app, "Id", item.Id))
    return std::nullopt;
  return item;
}

std::shared_ptr<const CrossPromoDescriptor> SelfCrossPromotionHandler::parseResponse(std::string_view text) {
  // The list key joins to "AppsList-Android". One half has to become a std::string first, as two
  // character pointers cannot be added.
  return parse_descriptor<CrossPromoDescriptor>(text, std::string(KEY_APPLIST) + KEY_ANDROID, &SelfCrossPromotionHandler::parseItem);
}

namespace {

std::vector<std::string> media_of(int index) { return {SelfCrossPromoUtils::ImageFileName(index)}; }

const DescriptorCache<CrossPromoDescriptor>& cache() {
  // Built on the first call and shared by later ones, so it does not depend on the order in which
  // static objects of other files are set up.
  static const DescriptorCache<CrossPromoDescriptor> files(SelfCrossPromoUtils::MORE_APPS_FILENAME,
                                                           &SelfCrossPromotionHandler::parseResponse, &media_of);
  return files;
}

}  // namespace

void SelfCrossPromotionHandler::loadConfig() { _currentDesc = cache().load(); }

void SelfCrossPromotionHandler::checkForUpdates() {
  if (begin_update_check(_updatesChecked)) start_routine(DownloadJsonDescriptor());
}

void SelfCrossPromotionHandler::start() {
  if (SelfCrossPromoUtils::ConfigFileExists()) {
    loadConfig();
    // No routine waits for this step, but updateUI writes to it without a null check, so it still
    // needs an object.
    start_routine(updateUI(false, std::make_shared<StepState>()));
  } else {
    checkForUpdates();
  }
  info("SelfCrossPromo: data path: " + SelfCrossPromoUtils::GetSettingsFilePath());
}

platform::Routine SelfCrossPromotionHandler::DownloadJsonDescriptor() {
  auto request = platform::web_get(configFileUrl, platform::DownloadKind::Descriptor);
  co_await platform::wait_for(request);
  if (!download_succeeded(*request)) co_return;
  info("SelfCrossPromo: Descriptor downloaded");
  auto step = std::make_shared<StepState>();
  // The text is handed over as an owned string, which keeps it valid while the new routine is
  // suspended.
  start_routine(updateMoreAppsPage(std::string(request->text()), step));
  co_await wait_step(step);
}

platform::Routine SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson,
                                                                std::shared_ptr<StepState> step) {
  const auto update = cache().decide(responseJson, _currentDesc);
  switch (update.kind) {
    case UpdateKind::Unreadable:
      // DownloadJsonDescriptor is waiting on this step, so the early exits have to mark it too.
      step->done = true;
      co_return;
    case UpdateKind::NotNew:
      info("SelfCrossPromo: Downloaded version is not new.");
      step->done = true;
      co_return;
    case UpdateKind::First:
      info("SelfCrossPromo: First time file load");
      // Written before the images arrive. If the run ends early, the next start finds the file and
      // its unforced pass fetches the images still missing.
      cache().write(responseJson);
      break;
    case UpdateKind::Newer:
      // Written by the fill once its images are in.
      pending_ = std::make_shared<PendingDescriptor>(cache().file_name(), responseJson, 1);
      break;
  }
  // Has to be in place before updateUI starts, because the fill works on the descriptor it finds
  // here.
  _currentDesc = update.desc;
  auto fill = std::make_shared<StepState>();
  start_routine(updateUI(update.force(), fill));  // picks up pending_ as it starts
  // The running fill holds its own copy. Clearing the member keeps a later fill from reporting to
  // this descriptor.
  pending_.reset();
  co_await wait_step(fill);
  step->done = true;
}

platform::Routine SelfCrossPromotionHandler::updateUI(bool forceReplace, std::shared_ptr<StepState> step) {
  // This copy keeps the list alive and unchanged for the loop even if _currentDesc is replaced
  // during one of the waits.
  auto desc = _currentDesc;
  auto pending = pending_;
  if (!desc) {
    platform::log("SelfCrossPromo: desciptor is NULL");
    // A cache that does not parse would otherwise block the promotion for good: ask for a fresh one.
    if (!_updatesChecked && SelfCrossPromoUtils::ConfigFileExists()) checkForUpdates();
    step->done = true;
    co_return;
  }
  for (int i = 0; i < desc->AppsCount; ++i) {
    // Files are named by position, not by app. If a new version puts another app at 0,
    // SelfCrossPromo_0.png still holds the old picture, so a forced fill fetches it again.
    if (!forceReplace && platform::file_exists(SelfCrossPromoUtils::ImageFileName(i))) continue;
    auto image = std::make_shared<StepState>();
    start_routine(downloadImage(i, desc, image));
    // Images load one after another. A failed one is logged and the loop goes on with the next.
    co_await wait_step(image);
    if (!image->result) platform::log("SelfCrossPromo: Failded to load image");
  }
  // An empty list leaves the slot as it was.
  if (!desc->Items.empty()) {
    const int r = platform::device().random_range(0, static_cast<int>(desc->Items.size()));
    randomNumberofApps = r;
    // Set before show_app, which uses it for the own-app test and the button. A missing Id becomes
    // empty text, and pressing the button then just logs a line.
    id = desc->Items[static_cast<std::size_t>(r)].Id.value_or(std::string());
    show_app(r);
  }
  // The newer descriptor is written in the frame its last image came in: a fill cut short leaves the older
  // one, so the next start runs the whole update again.
  if (pending) pending->pass_ended();
  // A fill from the cache asks for a newer descriptor last, so the cached app is on screen before
  // the network is used.
  if (!forceReplace && !_updatesChecked) checkForUpdates();
  step->done = true;
}

void SelfCrossPromotionHandler::show_app(int index) {
  const auto& app = _currentDesc->Items[static_cast<std::size_t>(index)];
  if (PromoImage) {
    // If the pick is the running game itself, its picture is hidden; the button and the title are
    // still set below.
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
  // A missing title clears the text, so the previous app's title does not stay.
  if (Description) Description->text = app.AppTitle.value_or(std::string());
}

platform::Routine SelfCrossPromotionHandler::downloadImage(int index, std::shared_ptr<const CrossPromoDescriptor> desc,
                                                           std::shared_ptr<StepState> step) {
  // The address is read here and the routine of fetch_into is returned directly. A missing IconUrl
  // is passed on as empty text.
  return fetch_into(desc->Items[static_cast<std::size_t>(index)].IconUrl.value_or(std::string()),
                    SelfCrossPromoUtils::ImageFileName(index), platform::DownloadKind::Image, std::move(step));
}

std::function<void()> SelfCrossPromotionHandler::getBtnAction(const std::string& appId) const {
  // The action keeps copies of both texts, so changing StoreAddress later does not affect a button
  // already filled.
  return store_page_action(StoreAddress, appId);
}

AMB_REGISTER_COMPONENT(SelfCrossPromotionHandler) {
  b.field("logOn", &SelfCrossPromotionHandler::logOn);
  b.field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl);
  b.field("PromoImage", &SelfCrossPromotionHandler::PromoImage);
  b.field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn);
  b.field("Description", &SelfCrossPromotionHandler::Description);
  b.field("StoreAddress", &SelfCrossPromotionHandler::StoreAddress);
  // Relies on the Codec in descriptor_codec.h, which turns the descriptor into a record and back.
  b.field("_currentDesc", &SelfCrossPromotionHandler::_currentDesc);
  b.field("randomNumberofApps", &SelfCrossPromotionHandler::randomNumberofApps);
  b.field("id", &SelfCrossPromotionHandler::id);
  b.static_field(&SelfCrossPromotionHandler::_updatesChecked);
  b.op("loadConfig", &SelfCrossPromotionHandler::loadConfig);
  b.op("checkForUpdates", &SelfCrossPromotionHandler::checkForUpdates);
}

}  // namespace crosspromo
