// Wires the engine to its services: the store on SQLite, the device, the web, remote settings.
#include "app/game_host.h"

#include "engine/ads/sim_ads.h"
#include "engine/core/scene_manager.h"
#include "engine/files/data_folder.h"
#include "engine/store/memory_store.h"
#include "engine/store/remote_settings.h"
#include "engine/store/sqlite_store.h"
#include "engine/web/web_service.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace app {

GameHost::GameHost(HostConfig config) : config_(std::move(config)) {
  engine::set_data_folder(config_.data_dir);
  auto opened = engine::SqliteStore::open(config_.data_dir / std::string(engine::kStoreFileName));
  if (opened) {
    store_ = std::move(opened.store);
    platform::set_store_backend(store_.get());
  } else {
    platform::log("Store: " + opened.error + "; playing with a store in memory");
    memory_store_ = std::make_unique<engine::MemoryStore>();
    platform::set_store_backend(memory_store_.get());
  }
  engine::load_remote_settings(config_.data_dir / std::string(engine::kRemoteSettingsFileName));
  for (const auto& [key, value] : config_.remote.items()) engine::set_remote_setting(key, value);

  device_.set_platform(config_.platform);
  device_.set_internet(config_.internet);
  device_.seed(config_.seed);
  previous_device_ = platform::set_device(&device_);

  web_ = std::make_unique<engine::WebService>();
  engine::set_web_service(web_.get());

  engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{config_.assets_dir});
  engine_->add_pump([web = web_.get()] { web->pump(); });

  // Ad networks: the data folder's settings file first, then the run's own settings over it.
  ads_ = std::make_unique<engine::SimAds>();
  ads_->load_settings_file(config_.data_dir / engine::SimAds::kSettingsFileName);
  if (std::string error = ads_->configure(config_.ads); !error.empty()) platform::log("Ads: " + error);
  platform::set_ad_service(ads_.get());
  engine_->add_pump([this] { ads_->pump(engine_->clock().frame, engine_->clock().unscaled_time); });
  on_ads_changed = [this](const nlohmann::json& ads) {
    if (std::string error = ads_->configure(ads); !error.empty()) platform::log("Ads: " + error);
  };
}

GameHost::~GameHost() { stop(); }

HostHooks& host_hooks() {
  static HostHooks hooks;
  return hooks;
}

void GameHost::frame(float real_dt) {
  engine_->run_frame(real_dt);
  if (host_hooks().after_frame) host_hooks().after_frame(*this);
}

platform::KeyValueStore& GameHost::store() {
  return store_ ? static_cast<platform::KeyValueStore&>(*store_) : *memory_store_;
}

bool GameHost::start(const std::string& scene) { return engine_->scenes().load_now(scene); }

void GameHost::stop() {
  if (stopped_) return;
  if (host_hooks().before_stop) host_hooks().before_stop(*this);
  stopped_ = true;
  engine_->shutdown();
  engine_.reset();
  platform::set_ad_service(nullptr);
  ads_.reset();
  engine::set_web_service(nullptr);
  web_.reset();
  platform::set_device(previous_device_);
  platform::set_store_backend(nullptr);
  store_.reset();
  platform::TypeRegistry::reset_statics();
}

}  // namespace app
