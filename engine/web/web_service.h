// Web downloads on libcurl's multi interface, pumped from the game loop so a slow server never stalls a frame.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/web/http_request.h"
#include "platform/web.h"

namespace engine {

struct WebServiceDef {
  // Bytes curl reads per call: large, so a fast server is drained in few calls.
  long receive_buffer_bytes = 512 * 1024;
  long max_redirects = 10;
};

/// Runs every web download of the process. Main thread only.
class WebService {
 public:
  explicit WebService(const WebServiceDef& def = {});
  /// Ends pending transfers; their requests are done with the error "Request aborted".
  ~WebService();
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  /// Starts a GET of url. A refused address fails at once with a log line. No time-out is set.
  std::shared_ptr<platform::WebRequest> get(std::string_view url);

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
  };

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  bool configure(Transfer& transfer, const std::string& url);
  void finish(Transfer& transfer, CURLcode result);
  void remove_at(std::size_t index);

  WebServiceDef def_;
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

/// Installs the service that platform::web_get uses (nullptr: none). Returns the previous one.
WebService* set_web_service(WebService* service);
/// The installed service, or nullptr.
WebService* web_service();

}  // namespace engine
