// Where the player's data folder is, and the one the running game uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// The folder's name under the XDG data home.
inline constexpr const char* kDataFolderName = "ambulance-rescue";

/// The environment values the folder is derived from (passed in, so resolving is a pure function).
struct DataDirEnv {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
  /// Reads XDG_DATA_HOME and HOME (falling back to the password database for HOME).
  static DataDirEnv from_process();
};

/// The override when given (made absolute), else $XDG_DATA_HOME/ambulance-rescue (only an absolute
/// XDG_DATA_HOME counts), else $HOME/.local/share/ambulance-rescue; nothing when no home is known.
std::optional<std::filesystem::path> resolve_data_dir(const std::optional<std::filesystem::path>& override_dir,
                                                      const DataDirEnv& env = DataDirEnv::from_process());

/// Makes path the data folder for platform/files.h and creates it; false (logged) when it cannot be created.
bool set_data_folder(const std::filesystem::path& path);

/// The data folder in use: the one set, else the resolved default.
const std::filesystem::path& data_folder();

}  // namespace engine
