// The engine's analytics: the engine service and the app-events service as real sinks. Every event goes to
// the observer (the scenario trace), to a JSON-lines file per service in the data folder, and, when the
// remote setting "AnalyticsUrl" is set, into batched uploads.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/analytics/analytics_upload.h"
#include "engine/analytics/event_log_file.h"
#include "platform/analytics.h"

namespace engine {

/// One event as a service received it.
struct AnalyticsEvent {
  std::string service;   // "engine" or "app"
  std::string name;      // empty for a standard event
  std::string standard;  // "game_start" or "game_quit" for a standard event
  std::optional<float> value;
  platform::AppEventParams params;
  std::string time;  // the device's local time when it was sent

  nlohmann::json to_json() const;
};

class AnalyticsService {
 public:
  static constexpr const char* kEngineFileName = "analytics-engine.jsonl";
  static constexpr const char* kAppFileName = "analytics-app.jsonl";
  /// Events kept in memory for look-ups (the newest); older ones are only in the files.
  static constexpr std::size_t kHistoryLimit = 4096;

  /// Files go to folder; clock is the game's real time in seconds (for the upload slots).
  AnalyticsService(const std::filesystem::path& folder, std::function<double()> clock, AnalyticsUploadDef upload = {});

  platform::EngineAnalytics& engine_service() { return engine_; }
  platform::AppEvents& app_service() { return app_; }

  /// Once per frame: moves the uploads along.
  void pump() { upload_.pump(); }
  /// The app quits: the last upload.
  void shutdown() { upload_.flush_on_quit(); }

  /// Told of every event as it is sent.
  std::function<void(const AnalyticsEvent&)> on_event;
  /// The newest events, oldest first.
  const std::deque<AnalyticsEvent>& history() const { return history_; }
  AnalyticsUpload& upload() { return upload_; }

 private:
  class EngineSink final : public platform::EngineAnalytics {
   public:
    explicit EngineSink(AnalyticsService& owner) : owner_(owner) {}
    void custom_event(std::string_view name) override;
    void standard_event(platform::StandardEvent event) override;

   private:
    AnalyticsService& owner_;
  };
  class AppSink final : public platform::AppEvents {
   public:
    explicit AppSink(AnalyticsService& owner) : owner_(owner) {}
    void initialize(std::function<void(bool, bool)> on_initialized, std::function<void(bool)> on_hide_app) override;
    void log_event(std::string_view name, std::optional<float> value, const platform::AppEventParams& params) override;

   private:
    AnalyticsService& owner_;
  };

  void send(AnalyticsEvent event, EventLogFile& file);

  EngineSink engine_{*this};
  AppSink app_{*this};
  EventLogFile engine_file_;
  EventLogFile app_file_;
  AnalyticsUpload upload_;
  std::deque<AnalyticsEvent> history_;
};

}  // namespace engine
