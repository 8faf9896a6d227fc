// Device services: reachability, toasts, vibration, links, identity, platform, quality, randomness.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class RuntimePlatform { Desktop, Android, IPhone };

/// The device the game runs on. The engine installs a backend; headless runs simulate one.
class Device {
 public:
  virtual ~Device() = default;

  /// Whether the internet can be reached (by any network).
  virtual bool internet_reachable() = 0;
  /// A short native notice at the bottom of the screen.
  virtual void show_toast(std::string_view text) = 0;
  /// One short vibration.
  virtual void vibrate() = 0;
  /// Opens a web page or store link in the system's handler; only http, https and market links.
  virtual void open_url(std::string_view url) = 0;
  /// The app's store identifier.
  virtual std::string application_id() = 0;
  /// The app's name as the player sees it.
  virtual std::string product_name() = 0;
  /// What the game runs on.
  virtual RuntimePlatform platform() = 0;
  /// Seconds before the screen dims; -1 never.
  virtual void set_sleep_timeout(int seconds) = 0;
  /// Graphics quality level, 0 to 2.
  virtual int quality_level() = 0;
  virtual void set_quality_level(int level) = 0;
  /// Whether shadows are drawn.
  virtual bool shadows() = 0;
  virtual void set_shadows(bool on) = 0;
  /// A uniform integer in [min, max_exclusive); min when the range is empty.
  virtual int random_range(int min, int max_exclusive) = 0;
  /// A uniform float in [0, 1].
  virtual float random_value() = 0;
  /// The screen's size in pixels, as the game and its GUI pass see it.
  virtual int screen_width() { return 1280; }
  virtual int screen_height() { return 720; }
};

/// The installed device.
Device& device();
/// Installs a device backend (the engine does at start); returns the previous one.
Device* set_device(Device* device);

}  // namespace platform
