// The rotating JSON-lines file of one analytics service.
#include "engine/analytics/event_log_file.h"

#include <system_error>

#include "platform/log.h"

namespace engine {

EventLogFile::EventLogFile(std::filesystem::path path, std::size_t limit_bytes)
    : path_(std::move(path)), limit_(limit_bytes) {}

std::filesystem::path EventLogFile::old_path() const {
  std::filesystem::path old = path_;
  old += ".1";
  return old;
}

// Runs before every write, so the file is created only when a first line arrives. Once failed_ is
// set it is never retried.
bool EventLogFile::open() {
  if (out_.is_open()) return true;
  if (failed_) return false;
  std::error_code ec;
  const auto existing = std::filesystem::file_size(path_, ec);
  // Bytes left by an earlier run count towards the limit; a file whose size cannot be read, such
  // as a missing one, counts as empty.
  size_ = ec ? 0 : static_cast<std::size_t>(existing);
  out_.open(path_, std::ios::binary | std::ios::app);
  if (!out_) {
    failed_ = true;
    platform::log("Analytics: cannot write " + path_.string() + "; events are not kept on disk");
    return false;
  }
  return true;
}

void EventLogFile::rotate() {
  out_.close();
  std::error_code ec;
  std::filesystem::rename(path_, old_path(), ec);  // replaces the older file
  if (ec) std::filesystem::remove(path_, ec);      // cannot keep it: start afresh all the same
  // The file is left closed here; append() calls open() again, which creates a new one at path_.
  size_ = 0;
}

void EventLogFile::append(std::string_view line) {
  if (!open()) return;
  const std::size_t bytes = line.size() + 1;
  // With a limit of 100 and size_ 90, a 9-character line makes exactly 100 and stays, while a
  // 10-character one rotates first. An empty file takes a line of any length, since rotating it
  // would gain no room.
  if (size_ > 0 && size_ + bytes > limit_) {
    rotate();
    if (!open()) return;
  }
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
  out_.flush();  // a crash loses no event already sent
  if (!out_) {
    failed_ = true;
    out_.close();
    platform::log("Analytics: writing " + path_.string() + " failed; events are not kept on disk");
    return;
  }
  size_ += bytes;
}

}  // namespace engine
