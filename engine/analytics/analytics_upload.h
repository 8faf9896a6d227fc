// Sends analytics events in batches to the address in the remote setting "AnalyticsUrl": one POST at most
// every 30 s and one on quit, each batch tried at most 3 times and then dropped with one log line.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/web.h"

namespace engine {

struct AnalyticsUploadDef {
  double interval_s = 30.0;
  int max_tries = 3;
  /// How long the quit upload may hold the closing app.
  std::chrono::milliseconds quit_wait{2000};
};

class AnalyticsUpload {
 public:
  /// clock: seconds of the game's real time.
  explicit AnalyticsUpload(std::function<double()> clock, AnalyticsUploadDef def = {});

  /// Queues one event for the next batch.
  void add(nlohmann::json event);
  /// Called once per frame: looks at the upload in flight, and starts one when it is time. Never blocks.
  void pump();
  /// The app quits: what is queued goes in one last POST, waited for at most quit_wait.
  void flush_on_quit();

  std::size_t queued() const { return queue_.size(); }
  bool uploading() const { return request_ != nullptr; }

 private:
  void finish_request();
  void start_post(const std::string& url, bool last_chance);

  std::function<double()> clock_;
  AnalyticsUploadDef def_;
  nlohmann::json queue_ = nlohmann::json::array();  // events not in a batch yet
  nlohmann::json batch_;                            // the batch being tried (null: none)
  int tries_ = 0;
  std::string url_;  // where the batch goes
  std::shared_ptr<platform::WebRequest> request_;
  double last_try_ = 0;
};

}  // namespace engine
