// The web service: one curl multi handle, one easy handle per GET, all moved along by pump().
#include "engine/web/web_service.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/web/web_url.h"
#include "platform/log.h"

namespace engine {
namespace {

// Not owned: set_web_service swaps it, and the destructor clears it only while it still points at
// the service being destroyed.
WebService* g_service = nullptr;

// Only these, for the first address and for every redirect.
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kUserAgent = "ambulance-rescue";

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

WebService::WebService(const WebServiceDef& def) : def_(def) {
  init_curl_once();
  // Without this reading the first pump would measure its step from 0 and probably add a full
  // stall_step_max_s.
  last_clock_ = clock_now();
  multi_ = curl_multi_init();
  // Not fatal: start() checks multi_ and hands out failed requests, so transfers_ stays empty and
  // pump() never reaches curl.
  if (!multi_) platform::log("Web: could not start the web service; downloads will fail");
  transfers_.reserve(16);
}

WebService::~WebService() {
  // Callers may hold a request longer than the service lives, so each one is marked done first;
  // fail() leaves an aborted one as it is. Every easy handle must be gone before the multi handle
  // is cleaned up.
  while (!transfers_.empty()) {
    transfers_.back()->request->fail(0, "Request aborted");
    remove_at(transfers_.size() - 1);
  }
  if (multi_) curl_multi_cleanup(multi_);
  if (g_service == this) g_service = nullptr;
}

double WebService::clock_now() const {
  if (clock_) return clock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WebService::set_clock(std::function<double()> clock) {
  clock_ = std::move(clock);
  // Two clocks need not share a zero, so the old reading cannot be compared with the new clock.
  last_clock_ = clock_now();
}

std::shared_ptr<platform::WebRequest> WebService::get(std::string_view url, platform::DownloadKind kind) {
  return start(url, kind, std::make_unique<Transfer>(), {});
}

std::shared_ptr<platform::WebRequest> WebService::post(std::string_view url, std::string body,
                                                       std::string_view content_type) {
  auto transfer = std::make_unique<Transfer>();
  transfer->post_body = std::move(body);
  // start() recognises a POST by its non-empty content type; without the fallback, a POST given
  // none would go out as a GET.
  return start(url, platform::DownloadKind::Descriptor, std::move(transfer),
               content_type.empty() ? std::string_view("application/octet-stream") : content_type);
}

// Every failure here comes back as a request that is already done, never as null. On success the
// transfer is only queued; its bytes move in later pumps.
std::shared_ptr<platform::WebRequest> WebService::start(std::string_view url, platform::DownloadKind kind,
                                                        std::unique_ptr<Transfer> transfer,
                                                        std::string_view content_type) {
  const std::string refusal = web_url_refusal(url);
  if (!refusal.empty()) {
    platform::log("Web: refused \"" + std::string(url) + "\": " + refusal);
    return HttpRequest::failed(refusal);
  }
  if (!multi_) return HttpRequest::failed("Web service unavailable");

  const bool is_post = !content_type.empty();
  transfer->request = std::make_shared<HttpRequest>();
  transfer->request->set_cap(def_.limits.cap(kind));
  // Measured in moving_time_, not in clock time, because end_stalled_transfers subtracts it from
  // moving_time_.
  transfer->window_start = moving_time_;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) return HttpRequest::failed("Out of memory for the download");
  // Transfer does not free its curl handles itself. Until it is in transfers_, where remove_at
  // does this, each failure path must call drop; a GET's null header list is fine to free.
  auto drop = [&transfer] {
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->headers);
  };
  bool ok = configure(*transfer, std::string(url));
  if (ok && is_post) {
    // The body stays in the transfer until it ends, so curl need not copy it.
    transfer->headers = curl_slist_append(nullptr, ("Content-Type: " + std::string(content_type)).c_str());
    // The chain stops at the first failure, and a null list means curl ran out of memory. The size
    // is given explicitly, so a body may hold zero bytes.
    ok = transfer->headers != nullptr &&
         curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->headers) == CURLE_OK &&
         curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                          static_cast<curl_off_t>(transfer->post_body.size())) == CURLE_OK &&
         curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDS, transfer->post_body.data()) == CURLE_OK;
  }
  if (!ok) {
    drop();
    platform::log("Web: curl refused the settings for \"" + std::string(url) + "\"");
    return HttpRequest::failed("Web service unavailable");
  }
  const CURLMcode added = curl_multi_add_handle(multi_, transfer->easy);
  if (added != CURLM_OK) {
    drop();
    return HttpRequest::failed(curl_multi_strerror(added));
  }
  // Copied before the move below empties transfer. Moving the unique_ptr keeps the Transfer at its
  // address, so the pointers configure() gave curl stay valid, even when the vector grows.
  std::shared_ptr<platform::WebRequest> request = transfer->request;
  transfers_.push_back(std::move(transfer));
  return request;
}

bool WebService::configure(Transfer& transfer, const std::string& url) {
  CURL* easy = transfer.easy;
  bool ok = true;
  // A refusal sticks: later options are still set, but their success cannot turn ok back to true.
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, def_.max_redirects));
  // Transfers run on the main thread; curl must not use signals for its own time-outs.
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, def_.receive_buffer_bytes));
  set(curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent));
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebService::on_header));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebService::on_body));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer));
  set(curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer));
  return ok;
}

std::size_t WebService::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // Headers count as movement, so a server that has sent only headers so far is measured by them
  // in the stall check.
  transfer->received += size * count;
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) transfer->request->begin_answer(line);
  return size * count;
}

std::size_t WebService::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->received += size * count;
  HttpRequest& request = *transfer->request;
  if (request.bytes().empty()) {  // first bytes of this answer: its length is known by now
    // An unknown length stays -1, which expect_body_bytes accepts; the cap is then enforced chunk
    // by chunk in append.
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        !request.expect_body_bytes(length)) {
      // Taking 0 bytes makes curl end the transfer with a write error; finish() then calls fail(),
      // which keeps the cap text already noted.
      return 0;
    }
  }
  // Anything but the full count tells curl to stop with a write error.
  return request.append(data, size * count) ? size * count : 0;
}

void WebService::pump() {
  const double clock = clock_now();
  // With the default bound of 1 s, a 20 s gap adds 1 s, and a clock that ran backwards adds 0.
  const double step = std::clamp(clock - last_clock_, 0.0, def_.limits.stall_step_max_s);
  last_clock_ = clock;
  moving_time_ += step;
  if (transfers_.empty()) return;
  // abort() only sets flags, so the curl handle is released here. The loop runs backwards because
  // remove_at moves the last element into slot i, and that one has already been looked at.
  for (std::size_t i = transfers_.size(); i-- > 0;) {
    if (transfers_[i]->request->abort_requested()) remove_at(i);
  }
  if (transfers_.empty()) return;

  int running = 0;
  curl_multi_perform(multi_, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The handle and result are copied out now, since removing the handle from the multi
    // invalidates the message.
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    auto found = std::find_if(transfers_.begin(), transfers_.end(),
                              [easy](const auto& transfer) { return transfer->easy == easy; });
    if (found == transfers_.end()) continue;
    // Must come before remove_at, which frees the handle that finish() asks for the status.
    finish(**found, result);
    remove_at(static_cast<std::size_t>(found - transfers_.begin()));
  }
  end_stalled_transfers();
}

void WebService::end_stalled_transfers() {
  // Checked after curl has read what waited in the sockets, so a long gap between pumps is no stall.
  const double window = def_.limits.stall_window_s;
  // Written this way round so that zero, a negative value and NaN all switch the stall check off.
  if (!(window > 0)) return;
  const double at = moving_time_;
  for (std::size_t i = transfers_.size(); i-- > 0;) {
    Transfer& transfer = *transfers_[i];
    if (at - transfer.window_start < window) continue;
    // Scaled by the time really elapsed: at 10 bytes a second, 30 s needs 300 bytes and 30.5 s
    // needs 305. Exactly the wanted amount still passes.
    const double wanted = static_cast<double>(def_.limits.stall_bytes_per_second) * (at - transfer.window_start);
    if (static_cast<double>(transfer.received - transfer.window_received) < wanted) {
      long status = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
      transfer.request->fail(status, stall_error(def_.limits));
      remove_at(i);
      continue;
    }
    // Each window is judged alone, so a fast start cannot make up for silence later.
    transfer.window_start = at;
    transfer.window_received = transfer.received;
  }
}

void WebService::finish(Transfer& transfer, CURLcode result) {
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  // CURLE_OK only means that the exchange worked; a 404 also lands here, and complete() turns it
  // into a failure.
  if (result == CURLE_OK) {
    transfer.request->complete(status);
  } else {
    transfer.request->fail(status, curl_easy_strerror(result));
  }
}

// The handle leaves the multi before it is cleaned up, and the header list is freed last because
// curl only borrows it. Swapping with the last element avoids shifting but changes the order, so
// loops that remove must run backwards.
void WebService::remove_at(std::size_t index) {
  Transfer& transfer = *transfers_[index];
  curl_multi_remove_handle(multi_, transfer.easy);
  curl_easy_cleanup(transfer.easy);
  curl_slist_free_all(transfer.headers);
  std::swap(transfers_[index], transfers_.back());
  transfers_.pop_back();
}

bool WebService::pump_until(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Pumping comes before the deadline check, so even a zero timeout gives one pump and one test
    // of the condition.
    pump();
    if (condition()) return true;
    if (transfers_.empty()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Socket activity ends the wait early; the 50 ms limit makes sure a condition that does not
    // depend on a socket is tested again soon.
    const int wait_ms = static_cast<int>(std::min<std::int64_t>(left.count(), 50));
    curl_multi_poll(multi_, nullptr, 0, wait_ms, nullptr);
  }
}

bool WebService::pump_until_done(const platform::WebRequest& request,
                                 std::chrono::milliseconds timeout) {
  return pump_until([&request] { return request.is_done(); }, timeout);
}

// Ownership stays with the caller, who can put the returned service back later.
WebService* set_web_service(WebService* service) {
  WebService* previous = g_service;
  g_service = service;
  return previous;
}

WebService* web_service() { return g_service; }

}  // namespace engine

namespace platform {

// Callers get a request object even with no service installed; it is already done and carries the
// error.
std::shared_ptr<WebRequest> web_get(std::string_view url, DownloadKind kind) {
  if (engine::WebService* service = engine::web_service()) return service->get(url, kind);
  platform::log("Web: no web service is running; \"" + std::string(url) + "\" is not fetched");
  return engine::HttpRequest::failed("Web service unavailable");
}

std::shared_ptr<WebRequest> web_post(std::string_view url, std::string body, std::string_view content_type) {
  if (engine::WebService* service = engine::web_service()) return service->post(url, std::move(body), content_type);
  platform::log("Web: no web service is running; nothing is sent to \"" + std::string(url) + "\"");
  return engine::HttpRequest::failed("Web service unavailable");
}

}  // namespace platform
