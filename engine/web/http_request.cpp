// The answer of one GET, filled in by the web service.
#include "engine/web/http_request.h"

#include <algorithm>
#include <string>

#include "engine/web/download_limits.h"

namespace engine {
namespace {
constexpr const char* kAborted = "Request aborted";
}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::failed(std::string error) {
  auto request = std::make_shared<HttpRequest>();
  request->error_ = std::move(error);
  request->done_ = true;
  return request;
}

float HttpRequest::progress() const {
  if (done_) return 1.0f;
  if (expected_bytes_ <= 0) return 0.0f;
  const double part = static_cast<double>(body_.size()) / static_cast<double>(expected_bytes_);
  return static_cast<float>(std::clamp(part, 0.0, 1.0));
}

std::string_view HttpRequest::text() const {
  const auto bytes = body_.bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void HttpRequest::abort() {
  if (done_) return;
  aborted_ = true;
  done_ = true;
  error_ = kAborted;
}

void HttpRequest::begin_answer(std::string_view status_line) {
  while (!status_line.empty() && (status_line.back() == '\r' || status_line.back() == '\n' ||
                                  status_line.back() == ' ')) {
    status_line.remove_suffix(1);
  }
  status_line_.assign(status_line);
  // Only the last answer's body is the result; an earlier one (a redirect's) is dropped.
  body_.clear();
  expected_bytes_ = -1;
}

void HttpRequest::set_cap(std::size_t bytes) { body_.set_limit(bytes); }

void HttpRequest::stop_at_cap() {
  over_cap_ = true;
  if (error_.empty()) error_ = cap_error(body_.limit());
  body_.release();
}

bool HttpRequest::expect_body_bytes(std::int64_t bytes) {
  expected_bytes_ = bytes;
  if (bytes <= 0) return true;
  // An answer that says it is too large is refused before any of it is taken in.
  if (static_cast<std::uint64_t>(bytes) > body_.limit()) {
    stop_at_cap();
    return false;
  }
  // Failing is not fatal: the body still grows as it arrives, and append reports a real shortage.
  body_.reserve(static_cast<std::size_t>(bytes));
  return true;
}

bool HttpRequest::append(const char* data, std::size_t size) {
  if (over_cap_) return false;
  if (size > body_.limit() - body_.size()) {
    stop_at_cap();
    return false;
  }
  if (body_.append(data, size)) return true;
  if (error_.empty()) error_ = "Out of memory for the download";
  return false;
}

void HttpRequest::complete(long status) {
  if (done_) return;
  status_ = status;
  done_ = true;
  if (status >= 200 && status <= 299) return;
  error_ = status_line_.empty() ? "HTTP status " + std::to_string(status) : status_line_;
}

void HttpRequest::fail(long status, std::string_view error) {
  if (done_) return;
  status_ = status;
  done_ = true;
  if (error_.empty()) error_.assign(error.empty() ? std::string_view("Download failed") : error);
}

}  // namespace engine
