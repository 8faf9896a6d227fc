// One run of the game: the engine with its services wired up, over a data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/device/sim_device.h"
#include "platform/settings_store.h"

namespace engine {
class SimAds;
class SqliteStore;
class WebService;
}  // namespace engine

namespace app {

struct HostConfig {
  std::filesystem::path assets_dir;
  std::filesystem::path data_dir;
  platform::RuntimePlatform platform = platform::RuntimePlatform::Desktop;
  bool internet = true;
  unsigned seed = 1;
  std::string clock;                               // the device's local date-time with offset; empty: the real one
  nlohmann::json ads = nlohmann::json::object();   // simulated ad networks' readiness
  nlohmann::json remote = nlohmann::json::object();  // remote-settings values laid over the data folder's file
};

class GameHost {
 public:
  explicit GameHost(HostConfig config);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  /// Loads the first scene; false when it could not be loaded.
  bool start(const std::string& scene);
  void frame(float real_dt);
  /// Sends the quit event and tears the scenes down; statics are reset for a next start.
  void stop();

  engine::Engine& engine() { return *engine_; }
  /// The store backend the game writes through (SQLite, or memory when that failed).
  platform::KeyValueStore& store();
  engine::SimDevice& device() { return device_; }
  /// The simulated ad networks (what was shown, what was asked).
  engine::SimAds& ads() { return *ads_; }
  const HostConfig& config() const { return config_; }
  /// Told when a scenario changes the simulated ad networks.
  std::function<void(const nlohmann::json&)> on_ads_changed;

 private:
  HostConfig config_;
  engine::SimDevice device_;
  std::unique_ptr<engine::SqliteStore> store_;
  std::unique_ptr<platform::KeyValueStore> memory_store_;
  std::unique_ptr<engine::WebService> web_;
  std::unique_ptr<engine::SimAds> ads_;
  std::unique_ptr<engine::Engine> engine_;
  platform::Device* previous_device_ = nullptr;
  bool stopped_ = false;
};

/// Told of the frames of whichever host runs (a scripted run makes a new host at each restart), so
/// a window can draw them; set by main before any host starts.
struct HostHooks {
  std::function<void(GameHost&)> after_frame;
  std::function<void(GameHost&)> before_stop;  // the last frame is still there to look at
};
HostHooks& host_hooks();

/// The first scene of the app: the splash.
inline constexpr const char* kFirstScene = "Splash";

}  // namespace app
