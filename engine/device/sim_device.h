// A device for the desktop and headless runs: reachability and platform are settings,
// toasts, vibrations and opened links are recorded (and shown as log lines).
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/quality.h"

namespace engine {

class SimDevice final : public platform::Device {
 public:
  SimDevice();

  bool internet_reachable() override { return internet_; }
  void show_toast(std::string_view text) override;
  void vibrate() override { ++vibrations_; }
  void open_url(std::string_view url) override;
  std::string application_id() override { return application_id_; }
  std::string product_name() override { return product_name_; }
  platform::RuntimePlatform platform() override { return platform_; }
  void set_sleep_timeout(int seconds) override { sleep_timeout_ = seconds; }
  int quality_level() override { return quality_; }
  // Held within the quality table, as an engine's own settings would be.
  void set_quality_level(int level) override { quality_ = platform::clamp_quality(level); }
  bool shadows() override { return shadows_; }
  void set_shadows(bool on) override { shadows_ = on; }
  int random_range(int min, int max_exclusive) override;
  float random_value() override;
  int screen_width() override { return screen_width_; }
  int screen_height() override { return screen_height_; }

  void set_internet(bool on) { internet_ = on; }
  void set_platform(platform::RuntimePlatform p) { platform_ = p; }
  void seed(unsigned seed) { rng_.seed(seed); }
  void set_screen(int width, int height) {
    screen_width_ = width;
    screen_height_ = height;
  }
  void set_identity(std::string app_id, std::string product) {
    application_id_ = std::move(app_id);
    product_name_ = std::move(product);
  }

  const std::vector<std::string>& toasts() const { return toasts_; }
  const std::vector<std::string>& urls() const { return urls_; }
  int vibrations() const { return vibrations_; }
  int sleep_timeout() const { return sleep_timeout_; }

  /// Called for each toast and each opened link (the scenario trace).
  std::function<void(const std::string&)> on_toast;
  std::function<void(const std::string&)> on_url;
  /// Opens links for real (the windowed game); headless runs leave it empty.
  std::function<void(const std::string&)> open_externally;

  /// Parses "desktop", "android" or "iphone".
  static bool platform_from_name(std::string_view name, platform::RuntimePlatform& out);

 private:
  bool internet_ = true;
  platform::RuntimePlatform platform_ = platform::RuntimePlatform::Desktop;
  std::string application_id_ = "com.ambulancerescue.game";
  std::string product_name_ = "Ambulance Rescue";
  int sleep_timeout_ = 0;
  int quality_ = 0;
  bool shadows_ = true;
  int vibrations_ = 0;
  int screen_width_ = 1280;
  int screen_height_ = 720;
  std::vector<std::string> toasts_;
  std::vector<std::string> urls_;
  std::mt19937 rng_{1};
};

}  // namespace engine
