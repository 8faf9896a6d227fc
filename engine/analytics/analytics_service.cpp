// The two analytics services and the platform slots the game reaches them through.
#include "engine/analytics/analytics_service.h"

#include "platform/notifications.h"

namespace engine {

// Turns analytics calls into event records and gives the game a place to reach the services. Each
// sink fills in an event and hands it to send, which stamps the time, appends a JSON line to that
// service's file, queues the same line for upload, tells the observer and keeps the event in a
// bounded history. The platform half holds one replaceable pointer per service and falls back to a
// silent object when none is set.
nlohmann::json AnalyticsEvent::to_json() const {
  nlohmann::json j = {{"service", service}, {"time", time}};
  if (!standard.empty()) {
    j["standard"] = standard;
  } else {
    j["name"] = name;
  }
  if (value) j["value"] = *value;
  // App events carry "params" even when it is empty; engine events leave the key out.
  if (service == "app") {
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [key, text] : params) p[key] = text;
    j["params"] = std::move(p);
  }
  return j;
}

AnalyticsService::AnalyticsService(const std::filesystem::path& folder, std::function<double()> clock,
                                   AnalyticsUploadDef upload)
    : engine_file_(folder / kEngineFileName), app_file_(folder / kAppFileName), upload_(std::move(clock), upload) {}

// The time must be set before to_json, or the line would lack it. History comes last because it
// moves the event away, after the observer has read it.
void AnalyticsService::send(AnalyticsEvent event, EventLogFile& file) {
  event.time = platform::format_local(platform::local_now());
  nlohmann::json line = event.to_json();
  // Indent -1 keeps the event on one line, as a JSON-lines file needs. Invalid UTF-8 is replaced,
  // where the default handler would throw.
  file.append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  upload_.add(std::move(line));
  if (on_event) on_event(event);
  // Dropping the oldest before adding keeps the history at kHistoryLimit entries or fewer.
  if (history_.size() == kHistoryLimit) history_.pop_front();
  history_.push_back(std::move(event));
}

void AnalyticsService::EngineSink::custom_event(std::string_view name) {
  AnalyticsEvent event;
  event.service = "engine";
  event.name = std::string(name);
  owner_.send(std::move(event), owner_.engine_file_);
}

// Whatever is not GameStart is written as "game_quit", so a new enum value would need its own case
// here.
void AnalyticsService::EngineSink::standard_event(platform::StandardEvent standard) {
  AnalyticsEvent event;
  event.service = "engine";
  event.standard = standard == platform::StandardEvent::GameStart ? "game_start" : "game_quit";
  owner_.send(std::move(event), owner_.engine_file_);
}

// Both callbacks run before initialize returns, so the caller must be ready for them when it
// calls.
void AnalyticsService::AppSink::initialize(std::function<void(bool, bool)> on_initialized,
                                           std::function<void(bool)> on_hide_app) {
  // Nothing to sign in to: the sink is ready at once and the game stays shown.
  if (on_initialized) on_initialized(true, true);
  if (on_hide_app) on_hide_app(true);
}

void AnalyticsService::AppSink::log_event(std::string_view name, std::optional<float> value,
                                          const platform::AppEventParams& params) {
  AnalyticsEvent event;
  event.service = "app";
  event.name = std::string(name);
  event.value = value;
  event.params = params;
  owner_.send(std::move(event), owner_.app_file_);
}

}  // namespace engine

namespace platform {
namespace {

class NoEngineAnalytics final : public EngineAnalytics {
 public:
  void custom_event(std::string_view) override {}
  void standard_event(StandardEvent) override {}
};

// Answers initialize with two false values and ignores the hide callback, so a caller waiting for
// the first answer still gets one.
class NoAppEvents final : public AppEvents {
 public:
  void initialize(std::function<void(bool, bool)> on_initialized, std::function<void(bool)>) override {
    if (on_initialized) on_initialized(false, false);
  }
  void log_event(std::string_view, std::optional<float>, const AppEventParams&) override {}
};

NoEngineAnalytics g_no_engine;
NoAppEvents g_no_app;
EngineAnalytics* g_engine = nullptr;
AppEvents* g_app = nullptr;

}  // namespace

// Callers need no null test. The reference is to the service set at this moment, so one kept
// across a set call may be out of date.
EngineAnalytics& engine_analytics() { return g_engine ? *g_engine : g_no_engine; }
AppEvents& app_events() { return g_app ? *g_app : g_no_app; }

// Returns the previous service so that the caller can put it back; null brings back the silent
// one. The slot does not own the service, which must be taken out before it is destroyed.
EngineAnalytics* set_engine_analytics(EngineAnalytics* service) {
  EngineAnalytics* previous = g_engine;
  g_engine = service;
  return previous;
}

AppEvents* set_app_events(AppEvents* service) {
  AppEvents* previous = g_app;
  g_app = service;
  return previous;
}

}  // namespace platform
