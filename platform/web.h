// Web downloads of text and bytes: a GET that finishes over later frames, with the error text of a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/async.h"

namespace platform {

/// One GET download. It is done once the whole answer arrived, the transfer failed or it was aborted.
class WebRequest : public AsyncOperation {
 public:
  /// True when done, the transfer completed and the HTTP status is 2xx.
  virtual bool succeeded() const = 0;
  /// Empty on success; otherwise a readable text such as "HTTP/1.1 404 Not Found" or "Couldn't connect to server".
  virtual const std::string& error() const = 0;
  /// HTTP status of the last answer, 0 when none came.
  virtual long status() const = 0;
  /// The body received so far, as text (the bytes as they came).
  virtual std::string_view text() const = 0;
  /// The body received so far, as bytes.
  virtual std::span<const std::uint8_t> bytes() const = 0;
  /// Stops a pending transfer; the request is then done with the error "Request aborted".
  virtual void abort() = 0;
};

/// What a download is for. Each kind has its own size cap: a larger answer fails instead of growing without end.
enum class DownloadKind { Descriptor, Image, Video };

/// Starts a GET of url (http or https only; anything else fails at once); the result arrives over later frames.
/// There is no limit on the total time, but a transfer that stops moving fails as stalled.
std::shared_ptr<WebRequest> web_get(std::string_view url, DownloadKind kind = DownloadKind::Descriptor);

/// Starts a POST of body to url (http or https only), with that content type; the answer, capped as a
/// descriptor, arrives over later frames like a GET's.
std::shared_ptr<WebRequest> web_post(std::string_view url, std::string body, std::string_view content_type);

}  // namespace platform
