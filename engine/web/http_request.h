// The engine's web request: the answer of one GET as the web service receives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/web/download_buffer.h"
#include "platform/web.h"

namespace engine {

class HttpRequest final : public platform::WebRequest {
 public:
  /// A request that is done at once with the given error (refused address, no service).
  static std::shared_ptr<HttpRequest> failed(std::string error);

  bool is_done() const override { return done_; }
  float progress() const override;
  bool succeeded() const override { return done_ && error_.empty(); }
  const std::string& error() const override { return error_; }
  long status() const override { return status_; }
  std::string_view text() const override;
  std::span<const std::uint8_t> bytes() const override { return body_.bytes(); }
  void abort() override;

  // The web service fills the request in as the answer arrives, all on the main thread.

  /// The most body bytes this answer may bring; past it the download fails and its bytes are let go.
  void set_cap(std::size_t bytes);
  std::size_t cap() const { return body_.limit(); }
  /// True once the answer passed its cap.
  bool over_cap() const { return over_cap_; }

  /// True once the first header line of an answer has come.
  bool answer_begun() const { return !status_line_.empty(); }

  /// True when abort() ended the request before the transfer finished.
  bool abort_requested() const { return aborted_; }
  /// A new answer begins (a redirect brings several); status_line is its first header line.
  void begin_answer(std::string_view status_line);
  /// The answer announced its body size; room for it is reserved. False (error noted) when it passes the cap.
  bool expect_body_bytes(std::int64_t bytes);
  /// Appends body bytes; false (and an error noted) when memory runs out or the cap would be passed.
  bool append(const char* data, std::size_t size);
  /// The transfer completed; a status outside 2xx makes it a failure with the status line as error.
  void complete(long status);
  /// The transfer failed; an error noted earlier (out of memory) wins over this one.
  void fail(long status, std::string_view error);

 private:
  DownloadBuffer body_;
  std::string error_;
  std::string status_line_;
  std::int64_t expected_bytes_ = -1;
  long status_ = 0;
  bool done_ = false;
  bool aborted_ = false;
  bool over_cap_ = false;

  void stop_at_cap();
};

}  // namespace engine
