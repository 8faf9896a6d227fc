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
class LocalizationService;
class DeviceClock;
class AnalyticsService;
class LocalNotifications;
class SimAds;
class SqliteStore;
class WorldClockService;
class WebService;
}  // namespace engine

namespace app {

struct HostConfig {
  std::filesystem::path assets_dir;
  std::filesystem::path data_dir;
  std::filesystem::path overlay_dir;  // scenes and templates found before the assets folder's (fixtures)
  platform::RuntimePlatform platform = platform::RuntimePlatform::Desktop;
  bool internet = true;
  unsigned seed = 1;
  int screen_width = 1280;
  int screen_height = 720;
  std::string clock;                               // the device's local date-time with offset; empty: the real one
  std::string product_name;                        // the app's name on the device; empty: the game's own
  nlohmann::json ads = nlohmann::json::object();   // simulated ad networks' readiness
  nlohmann::json remote = nlohmann::json::object();  // remote-settings values laid over the data folder's file
  bool desktop_notifications = false;              // show reminders that fall due on the desktop (never in tests)
};

class GameHost {
 public:
  explicit GameHost(HostConfig config);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  /// Loads the first scene; false when it could not be loaded.
  bool start(const std::string& scene);
  /// One frame; then texts the game wrote during it are shown in the current language before it is drawn.
  void frame(float real_dt);
  /// Sends the quit event and tears the scenes down; statics are reset for a next start.
  void stop();

  engine::Engine& engine() { return *engine_; }
  /// The store backend the game writes through (SQLite, or memory when that failed).
  platform::KeyValueStore& store();
  engine::SimDevice& device() { return device_; }
  /// The simulated ad networks (what was shown, what was asked).
  engine::SimAds& ads() { return *ads_; }
  /// The analytics services (what was sent).
  engine::AnalyticsService& analytics() { return *analytics_; }
  /// The local notification service (channels and posts kept in the data folder).
  engine::LocalNotifications& notifications() { return *notifications_; }
  const HostConfig& config() const { return config_; }
  /// Sets the device's local clock ("2026-03-01T10:00:00+01:00"; seconds and a fraction optional), which
  /// then runs with real time; false when the text is no date-time.
  bool set_device_clock(const std::string& text);
  /// The device clock now, in the round-trip format (a restart goes on from it).
  std::string device_clock_now() const;
  /// Told when a scenario changes the simulated ad networks.
  std::function<void(const nlohmann::json&)> on_ads_changed;

 private:
  void tell_cannot_save();

  HostConfig config_;
  engine::SimDevice device_;
  std::unique_ptr<engine::SqliteStore> store_;
  std::unique_ptr<platform::KeyValueStore> memory_store_;
  std::unique_ptr<engine::WebService> web_;
  std::unique_ptr<engine::SimAds> ads_;
  std::unique_ptr<engine::LocalizationService> localization_;
  std::unique_ptr<engine::DeviceClock> device_clock_;
  std::unique_ptr<engine::WorldClockService> world_clock_;
  std::unique_ptr<engine::AnalyticsService> analytics_;
  std::unique_ptr<engine::LocalNotifications> notifications_;
  std::unique_ptr<engine::Engine> engine_;
  platform::Device* previous_device_ = nullptr;
  bool stopped_ = false;
  bool told_cannot_save_ = false;
};

/// Shown once a run when the store cannot keep progress (a read-only folder, a full disk).
inline constexpr const char* kCannotSaveToast = "Progress cannot be saved: the storage is full or read-only";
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
