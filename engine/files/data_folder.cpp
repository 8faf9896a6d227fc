// The player's data folder: resolved from the override or the XDG rules, set once at start, created on demand.
#include "engine/files/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/files/atomic_write.h"
#include "platform/log.h"

namespace engine {
namespace {

std::optional<std::filesystem::path>& chosen_folder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

DataDirEnv DataDirEnv::from_process() {
  DataDirEnv env;
  env.xdg_data_home = env_value("XDG_DATA_HOME");
  env.home = env_value("HOME");
  if (!env.home) {
    // No HOME (a service, a stripped environment): the password database still knows it.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
      env.home = std::string(found->pw_dir);
    }
  }
  return env;
}

std::optional<std::filesystem::path> resolve_data_dir(const std::optional<std::filesystem::path>& override_dir,
                                                      const DataDirEnv& env) {
  if (override_dir && !override_dir->empty()) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(*override_dir, error);
    if (error) return std::nullopt;
    return absolute.lexically_normal();
  }
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (env.xdg_data_home && std::filesystem::path(*env.xdg_data_home).is_absolute()) {
    return (std::filesystem::path(*env.xdg_data_home) / kDataFolderName).lexically_normal();
  }
  if (env.home && std::filesystem::path(*env.home).is_absolute()) {
    return (std::filesystem::path(*env.home) / ".local" / "share" / kDataFolderName).lexically_normal();
  }
  return std::nullopt;
}

bool set_data_folder(const std::filesystem::path& path) {
  chosen_folder() = path;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) {
    platform::log("DataFolder: cannot create " + path.string() + ": " + error.message());
    return false;
  }
  const int stale = remove_stale_temporaries(path);
  if (stale > 0) {
    platform::log("DataFolder: removed " + std::to_string(stale) + " unfinished writes in " + path.string());
  }
  return true;
}

const std::filesystem::path& data_folder() {
  auto& folder = chosen_folder();
  if (!folder) {
    std::optional<std::filesystem::path> resolved = resolve_data_dir(std::nullopt);
    if (!resolved) {
      // Without any home there is nowhere better; the working folder at least keeps the files together.
      std::error_code error;
      const std::filesystem::path working = std::filesystem::current_path(error);
      resolved = (error ? std::filesystem::path(".") : working) / kDataFolderName;
      platform::log("DataFolder: no home folder known, using " + resolved->string());
    }
    folder = std::move(resolved);
  }
  return *folder;
}

}  // namespace engine
