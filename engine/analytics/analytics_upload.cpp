// Batched analytics uploads over the web service: started from the frame, answered over later frames.
#include "engine/analytics/analytics_upload.h"

#include "engine/web/web_service.h"
#include "platform/log.h"
#include "platform/remote_settings.h"

namespace engine {
namespace {
// Collects events in queue_ and posts them as a batch, with one request in flight at a time. pump
// first settles a finished request, then at most once per interval sends the batch left from a
// failed try, or turns the queue into a new one. A null batch_ means that nothing is being tried.
// On quit the rest goes out in one final post.
constexpr const char* kUrlKey = "AnalyticsUrl";
}

AnalyticsUpload::AnalyticsUpload(std::function<double()> clock, AnalyticsUploadDef def)
    : clock_(std::move(clock)), def_(def) {
  // Starting the interval now delays the first upload: with 30 s and a clock at 5, nothing is sent
  // before 35.
  last_try_ = clock_ ? clock_() : 0.0;
}

void AnalyticsUpload::add(nlohmann::json event) { queue_.push_back(std::move(event)); }

void AnalyticsUpload::finish_request() {
  if (!request_ || !request_->is_done()) return;
  const bool ok = request_->succeeded();
  const std::string error = request_->error();
  request_.reset();
  if (ok) {
    batch_ = nullptr;
    tries_ = 0;
    return;
  }
  // batch_ stays set for the next try. With max_tries of 3, failures one and two return here and
  // the third drops the batch.
  if (tries_ < def_.max_tries) return;  // tried again at the next slot
  platform::log("Analytics: upload to " + url_ + " failed " + std::to_string(tries_) + " times (" + error +
                "); dropped a batch of " + std::to_string(batch_.size()) + " events");
  batch_ = nullptr;
  tries_ = 0;
}

void AnalyticsUpload::start_post(const std::string& url, bool last_chance) {
  if (url != url_) tries_ = 0;  // a new address starts the count again
  url_ = url;
  // On quit the count jumps to the limit, so finish_request drops the batch after a single
  // failure.
  tries_ = last_chance ? def_.max_tries : tries_ + 1;
  nlohmann::json body = {{"events", batch_}};
  request_ = platform::web_post(url_, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                "application/json");
}

void AnalyticsUpload::pump() {
  finish_request();
  if (request_) return;
  const double now = clock_ ? clock_() : 0.0;
  if (now - last_try_ < def_.interval_s) return;
  // Leaving before last_try_ is updated means that an event arriving after a long idle stretch
  // goes out on the next pump.
  if (batch_.is_null() && queue_.empty()) return;
  last_try_ = now;
  const std::string url = platform::RemoteSettings::get_string(kUrlKey, "");
  if (url.empty()) {
    // Nowhere to send them: the files keep the events; memory does not.
    queue_ = nlohmann::json::array();
    batch_ = nullptr;
    tries_ = 0;
    return;
  }
  // A batch being retried is sent again unchanged; newer events wait in queue_ for the next one.
  if (batch_.is_null()) {
    batch_ = std::move(queue_);
    queue_ = nlohmann::json::array();
  }
  start_post(url, false);
}

// First gives the request in flight its chance; if that fails with tries left, its batch is joined
// with the queue below. quit_wait is passed to both waits, not shared between them.
void AnalyticsUpload::flush_on_quit() {
  WebService* web = web_service();
  if (request_ && web) web->pump_until_done(*request_, def_.quit_wait);
  if (request_ && !request_->is_done()) request_->abort();
  finish_request();
  request_.reset();
  if (batch_.is_null() && queue_.empty()) return;
  const std::string url = platform::RemoteSettings::get_string(kUrlKey, "");
  if (url.empty() || !web) return;
  if (batch_.is_null()) batch_ = nlohmann::json::array();
  // Appending the queue behind the old batch keeps the events in the order they were added.
  for (auto& event : queue_) batch_.push_back(std::move(event));
  queue_ = nlohmann::json::array();
  // The last chance: whatever happens, this batch is not tried again.
  start_post(url, true);
  web->pump_until_done(*request_, def_.quit_wait);
  if (!request_->is_done()) request_->abort();
  finish_request();
}

}  // namespace engine
