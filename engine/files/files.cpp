// platform/files.h: names checked against the data folder, whole-file reads, atomic writes and deletes.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/files/atomic_write.h"
#include "engine/files/data_folder.h"
#include "platform/log.h"

namespace platform {
namespace {

// Why a name may not be used, or nullptr when it is fine. Names come from descriptors and
// other outside data, so anything that could leave the data folder is refused.
const char* name_problem(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.find('\0') != std::string_view::npos) return "name contains a NUL byte";
  if (name.front() == '/') return "absolute names are not allowed";
  std::string_view rest = name;
  std::string_view component;
  while (true) {
    const std::size_t slash = rest.find('/');
    component = rest.substr(0, slash);
    if (component == "..") return "'..' is not allowed";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (component.empty() || component == ".") return "does not name a file";
  return nullptr;
}

// The full path for a name, or nothing (logged) when the name is refused.
std::optional<std::filesystem::path> resolve(std::string_view name, const char* action) {
  if (const char* problem = name_problem(name)) {
    std::string line = "Files: refused to ";
    line += action;
    line += " \"";
    // Control bytes would garble the log line; show them as '?'.
    for (char c : name) line += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    line += "\": ";
    line += problem;
    log(line);
    return std::nullopt;
  }
  return engine::data_folder() / std::filesystem::path(name);
}

template <typename Buffer>
std::optional<Buffer> read_whole(std::string_view name) {
  const std::optional<std::filesystem::path> path = resolve(name, "read");
  if (!path) return std::nullopt;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) log("Files: cannot read " + path->string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    log("Files: cannot read " + path->string() + ": not a regular file");
    ::close(fd);
    return std::nullopt;
  }
  Buffer buffer;
  buffer.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  // Read until end of file rather than trusting the size: the file may have been replaced meanwhile.
  while (true) {
    if (filled == buffer.size()) buffer.resize(buffer.size() + 4096);
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      log("Files: cannot read " + path->string() + ": " + std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  buffer.resize(filled);
  return buffer;
}

}  // namespace

std::string persistent_data_path() { return engine::data_folder().string(); }

std::string data_file_path(std::string_view name) {
  const std::optional<std::filesystem::path> path = resolve(name, "use");
  return path ? path->string() : std::string();
}

bool file_exists(std::string_view name) {
  const std::optional<std::filesystem::path> path = resolve(name, "look up");
  std::error_code error;
  return path && std::filesystem::is_regular_file(*path, error);
}

std::optional<std::vector<std::uint8_t>> read_file_bytes(std::string_view name) {
  return read_whole<std::vector<std::uint8_t>>(name);
}

std::optional<std::string> read_file_text(std::string_view name) { return read_whole<std::string>(name); }

bool write_file_atomic(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::optional<std::filesystem::path> path = resolve(name, "write");
  if (!path) return false;
  // Created on demand: the folder (or a sub-folder of it) may not exist yet or may have been removed.
  std::error_code folder_error;
  std::filesystem::create_directories(path->parent_path(), folder_error);
  std::string error;
  if (!engine::write_file_atomic(*path, bytes, error)) {
    log("Files: " + error);
    return false;
  }
  return true;
}

bool write_file_atomic(std::string_view name, std::string_view text) {
  return write_file_atomic(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                               text.size()));
}

bool delete_file(std::string_view name) {
  const std::optional<std::filesystem::path> path = resolve(name, "delete");
  if (!path) return false;
  // unlink, not remove: a name that turns out to be a folder is not deleted.
  if (::unlink(path->c_str()) == 0 || errno == ENOENT) return true;
  log("Files: cannot delete " + path->string() + ": " + std::strerror(errno));
  return false;
}

}  // namespace platform
