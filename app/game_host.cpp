// Wires the engine to its services: the store on SQLite, the device, the web, remote settings.
#include "app/game_host.h"

#include "engine/ads/sim_ads.h"
#include "engine/clock/device_clock.h"
#include "engine/clock/world_clock_service.h"
#include "engine/analytics/analytics_service.h"
#include "engine/device/local_clock.h"
#include "engine/notifications/local_notifications.h"
#include "engine/core/scene_manager.h"
#include "engine/files/data_folder.h"
#include "engine/localization/localization_service.h"
#include "engine/navigation/navigation.h"
#include "engine/store/memory_store.h"
#include "engine/store/remote_settings.h"
#include "engine/store/sqlite_store.h"
#include "engine/web/web_service.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/notifications.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace app {

GameHost::GameHost(HostConfig config) : config_(std::move(config)) {
  engine::set_data_folder(config_.data_dir);
  auto opened = engine::SqliteStore::open(config_.data_dir / std::string(engine::kStoreFileName));
  bool cannot_save = false;
  if (opened) {
    store_ = std::move(opened.store);
    platform::set_store_backend(store_.get());
    cannot_save = opened.read_only;
    // A disk that fills up later: the player hears of it once, the store logs it once.
    store_->on_save_failed([this](const std::string&) { tell_cannot_save(); });
  } else {
    platform::log("Store: " + opened.error + "; playing with a store in memory");
    memory_store_ = std::make_unique<engine::MemoryStore>();
    platform::set_store_backend(memory_store_.get());
    cannot_save = true;
  }
  engine::load_remote_settings(config_.data_dir / std::string(engine::kRemoteSettingsFileName));
  for (const auto& [key, value] : config_.remote.items()) engine::set_remote_setting(key, value);

  device_.set_platform(config_.platform);
  device_.set_internet(config_.internet);
  device_.seed(config_.seed);
  device_.set_screen(config_.screen_width, config_.screen_height);
  if (!config_.product_name.empty()) device_.set_identity(device_.application_id(), config_.product_name);
  previous_device_ = platform::set_device(&device_);
  if (cannot_save) tell_cannot_save();

  web_ = std::make_unique<engine::WebService>();
  engine::set_web_service(web_.get());

  // Before the engine: widgets of the first scene join it when they are created.
  localization_ = std::make_unique<engine::LocalizationService>(config_.assets_dir / "i18n");
  platform::set_localization(localization_.get());

  engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{config_.assets_dir, config_.overlay_dir});
  // A level's navigation mesh is built once per geometry and loaded on later runs.
  engine_->navigation().set_cache_folder(config_.data_dir);
  // Texts written between frames (a press) are shown in the current language before the next one runs.
  engine_->add_pump([l = localization_.get()] { l->refresh_changed(); });
  engine_->add_pump([web = web_.get()] { web->pump(); });
  // Stalls are measured in the game's real time: a suspended game has not seen its downloads stall.
  web_->set_clock([this] { return engine_->clock().unscaled_time; });

  // Ad networks: the data folder's settings file first, then the run's own settings over it.
  ads_ = std::make_unique<engine::SimAds>();
  ads_->load_settings_file(config_.data_dir / engine::SimAds::kSettingsFileName);
  if (std::string error = ads_->configure(config_.ads); !error.empty()) platform::log("Ads: " + error);
  platform::set_ad_service(ads_.get());
  engine_->add_pump([this] { ads_->pump(engine_->clock().frame, engine_->clock().unscaled_time); });
  device_clock_ = std::make_unique<engine::DeviceClock>();
  engine::set_device_clock(device_clock_.get());
  if (!config_.clock.empty() && !set_device_clock(config_.clock))
    platform::log("Device clock: " + config_.clock + " is no date-time; the system clock runs instead");
  world_clock_ = std::make_unique<engine::WorldClockService>();
  engine::set_world_clock_service(world_clock_.get());
  engine_->add_pump([this] { world_clock_->pump(engine::engine_real_time()); });

  on_ads_changed = [this](const nlohmann::json& ads) {
    if (std::string error = ads_->configure(ads); !error.empty()) platform::log("Ads: " + error);
  };

  // Reminders and analytics read the same device clock as the calendar.
  if (device_clock_->simulated()) {
    engine::set_local_clock([clock = device_clock_.get()] {
      constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 since 0001-01-01
      const platform::DateTime at = clock->now(engine::engine_real_time());
      return platform::LocalDateTime{(at.utc().count() - kUnixEpochTicks) / 10'000'000, at.offset_minutes};
    });
  }

  analytics_ = std::make_unique<engine::AnalyticsService>(config_.data_dir,
                                                          [this] { return engine_->clock().unscaled_time; });
  platform::set_engine_analytics(&analytics_->engine_service());
  platform::set_app_events(&analytics_->app_service());
  engine_->add_pump([this] { analytics_->pump(); });

  notifications_ = std::make_unique<engine::LocalNotifications>(config_.data_dir);
  if (config_.desktop_notifications) notifications_->set_presenter(engine::desktop_presenter());
  platform::set_notification_service(notifications_.get());
  engine_->add_pump([this] { notifications_->pump(); });
}

GameHost::~GameHost() { stop(); }

void GameHost::tell_cannot_save() {
  if (told_cannot_save_) return;
  told_cannot_save_ = true;
  device_.show_toast(kCannotSaveToast);
}

bool GameHost::set_device_clock(const std::string& text) {
  auto at = platform::parse_date_time(text, "yyyy-MM-dd'T'HH:mmzzz");
  if (!at) return false;
  device_clock_->set(*at, engine_->clock().unscaled_time);
  return true;
}

std::string GameHost::device_clock_now() const {
  return platform::format_round_trip(device_clock_->now(engine_->clock().unscaled_time));
}

HostHooks& host_hooks() {
  static HostHooks hooks;
  return hooks;
}

platform::KeyValueStore& GameHost::store() {
  return store_ ? static_cast<platform::KeyValueStore&>(*store_) : *memory_store_;
}

void GameHost::frame(float real_dt) {
  engine_->run_frame(real_dt);
  localization_->refresh_changed();
  if (host_hooks().after_frame) host_hooks().after_frame(*this);
}

bool GameHost::start(const std::string& scene) { return engine_->scenes().load_now(scene); }

void GameHost::stop() {
  if (stopped_) return;
  if (host_hooks().before_stop) host_hooks().before_stop(*this);
  stopped_ = true;
  web_->set_clock(nullptr);
  engine_->shutdown();  // the quit events may still send analytics
  analytics_->shutdown();
  platform::set_engine_analytics(nullptr);
  platform::set_app_events(nullptr);
  platform::set_notification_service(nullptr);
  engine::set_local_clock(nullptr);
  engine_.reset();
  platform::set_localization(nullptr);
  localization_.reset();
  analytics_.reset();
  notifications_.reset();
  platform::set_ad_service(nullptr);
  ads_.reset();
  engine::set_world_clock_service(nullptr);
  world_clock_.reset();
  engine::set_device_clock(nullptr);
  device_clock_.reset();
  engine::set_web_service(nullptr);
  web_.reset();
  platform::set_device(previous_device_);
  platform::set_store_backend(nullptr);
  store_.reset();
  platform::TypeRegistry::reset_statics();
}

}  // namespace app
