// Web downloads on libcurl's multi interface, pumped from the game loop so a slow server never stalls a frame.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/web/download_limits.h"
#include "engine/web/http_request.h"
#include "platform/web.h"

namespace engine {

struct WebServiceDef {
  // Bytes curl reads per call: large, so a fast server is drained in few calls.
  long receive_buffer_bytes = 512 * 1024;
  long max_redirects = 10;
  DownloadLimits limits;
};

/// Runs every web download of the process. Main thread only.
class WebService {
 public:
  explicit WebService(const WebServiceDef& def = {});
  /// Ends pending transfers; their requests are done with the error "Request aborted".
  ~WebService();
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  /// Starts a GET of url, capped by the kind's size. A refused address fails at once with a log line.
  /// No time-out is set; a transfer that stalls for a whole stall window fails.
  std::shared_ptr<platform::WebRequest> get(std::string_view url,
                                            platform::DownloadKind kind = platform::DownloadKind::Descriptor);

  /// Starts a POST of body with that content type; the answer is capped as a descriptor.
  std::shared_ptr<platform::WebRequest> post(std::string_view url, std::string body, std::string_view content_type);

  /// The clock of the stall window, in seconds (by default the system's steady clock). The game gives
  /// its own real-time clock, so a paused or suspended game does not count as a stall.
  void set_clock(std::function<double()> clock);

  /// Moves every transfer along without waiting; called once per frame.
  void pump();

  /// Pumps, waiting on the sockets between pumps, until condition holds or timeout passes.
  /// Returns condition's last value; false at once when nothing is pending and it does not hold.
  /// For tools and tests only: it blocks.
  bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
  bool pump_until_done(const platform::WebRequest& request, std::chrono::milliseconds timeout);

  /// Transfers started and not yet finished.
  std::size_t pending_count() const { return transfers_.size(); }

 private:
  struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpRequest> request;
    std::size_t received = 0;         // header and body bytes so far
    double window_start = 0;          // when the current stall window began
    std::size_t window_received = 0;  // received at that moment
    std::string post_body;            // a POST's body, kept until the transfer ends
    curl_slist* headers = nullptr;    // a POST's extra headers
  };

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  bool configure(Transfer& transfer, const std::string& url);
  std::shared_ptr<platform::WebRequest> start(std::string_view url, platform::DownloadKind kind,
                                              std::unique_ptr<Transfer> transfer, std::string_view content_type);
  void finish(Transfer& transfer, CURLcode result);
  void remove_at(std::size_t index);
  void end_stalled_transfers();
  double clock_now() const;

  WebServiceDef def_;
  std::function<double()> clock_;
  double last_clock_ = 0;  // the clock at the last pump
  double moving_time_ = 0;  // time the transfers had to move, each gap between pumps bounded
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

/// Installs the service that platform::web_get uses (nullptr: none). Returns the previous one.
WebService* set_web_service(WebService* service);
/// The installed service, or nullptr.
WebService* web_service();

}  // namespace engine
