// Atomic whole-file writes: temporary file in the same folder, fsync, rename, fsync of the folder.
#include "engine/files/atomic_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr int kCreateTries = 64;

std::atomic<unsigned> g_sequence{0};

std::string errno_text(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

int fsync_retrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

// The writer's process id in a temporary name, or 0 when the name is not one of ours.
long temporary_owner(std::string_view file_name) {
  if (file_name.size() < 2 || file_name.front() != '.') return 0;
  const std::size_t marker = file_name.rfind(kTemporaryMarker);
  if (marker == std::string_view::npos || marker < 2) return 0;
  std::string_view rest = file_name.substr(marker + kTemporaryMarker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return 0;
  long pid = 0;
  unsigned sequence = 0;
  const char* pid_end = rest.data() + dash;
  auto [pid_stop, pid_error] = std::from_chars(rest.data(), pid_end, pid);
  const char* seq_end = rest.data() + rest.size();
  auto [seq_stop, seq_error] = std::from_chars(pid_end + 1, seq_end, sequence);
  const bool whole = pid_error == std::errc() && pid_stop == pid_end && seq_error == std::errc() && seq_stop == seq_end;
  return whole && pid > 0 ? pid : 0;
}

}  // namespace

bool is_temporary_name(std::string_view file_name) { return temporary_owner(file_name) != 0; }

bool write_file_atomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string& error) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  // Same folder as the target, so the rename never crosses file systems. A name can already be
  // taken by the leftover of an earlier process that had the same id, so look for a free one.
  std::filesystem::path temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kCreateTries; ++tries) {
    // Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) on "." + std::string&&.
    std::string name = ".";
    name += target.filename().string();
    name += kTemporaryMarker;
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(g_sequence.fetch_add(1));
    temporary = folder / name;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = errno_text("cannot create", temporary);
    return false;
  }
  bool ok = write_all(fd, bytes);
  if (!ok) error = errno_text("cannot write", temporary);
  // The data must be on disk before the rename makes it the target, or a crash could expose an empty file.
  if (ok && fsync_retrying(fd) != 0) {
    error = errno_text("cannot sync", temporary);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = errno_text("cannot close", temporary);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno_text("cannot rename over", target);
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself survive a power loss; a failure here loses nothing now.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync_retrying(folder_fd);
    ::close(folder_fd);
  }
  return true;
}

int remove_stale_temporaries(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const long owner = temporary_owner(it->path().filename().string());
    if (owner == 0) continue;
    // A temporary of a writer still running (this process, another copy of the game) is its business.
    if (owner == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM) continue;
    std::error_code remove_error;
    if (it->is_regular_file(remove_error) && std::filesystem::remove(it->path(), remove_error)) ++removed;
  }
  return removed;
}

}  // namespace engine
