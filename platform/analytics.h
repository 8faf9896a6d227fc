// Analytics: the engine's own service (custom events by name, standard start and quit events) and an
// app-events service (a name, a value to sum and text parameters).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// The engine service's built-in events, which carry no data of their own.
enum class StandardEvent { GameStart, GameQuit };

/// The engine's analytics service. Sending is fire-and-forget.
class EngineAnalytics {
 public:
  virtual ~EngineAnalytics() = default;
  /// One custom event identified by its name only.
  virtual void custom_event(std::string_view name) = 0;
  virtual void standard_event(StandardEvent event) = 0;
};

/// Text keys to text values, in the order given.
using AppEventParams = std::vector<std::pair<std::string, std::string>>;

/// The app-events analytics SDK. Sending is fire-and-forget.
class AppEvents {
 public:
  virtual ~AppEvents() = default;
  /// Starts the SDK; on_initialized hears whether it is initialised and logged in, on_hide_app whether
  /// the game is shown. Both arrive on the main loop.
  virtual void initialize(std::function<void(bool initialized, bool logged_in)> on_initialized,
                          std::function<void(bool shown)> on_hide_app) = 0;
  /// One app event; value is the amount to sum, when there is one.
  virtual void log_event(std::string_view name, std::optional<float> value, const AppEventParams& params) = 0;
};

/// The installed services; when none is installed, events go nowhere.
EngineAnalytics& engine_analytics();
AppEvents& app_events();
/// Install a service (nullptr: none); each returns the previous one.
EngineAnalytics* set_engine_analytics(EngineAnalytics* service);
AppEvents* set_app_events(AppEvents* service);

}  // namespace platform
