// A JSON-lines file that rotates: past its size limit it becomes "<name>.1" (the older one goes) and a
// new file begins.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace engine {

class EventLogFile {
 public:
  static constexpr std::size_t kDefaultLimit = std::size_t{1024} * 1024;

  explicit EventLogFile(std::filesystem::path path, std::size_t limit_bytes = kDefaultLimit);

  /// Appends one line (its line break added). A file that cannot be written is logged once; lines then go nowhere.
  void append(std::string_view line);

  const std::filesystem::path& path() const { return path_; }
  /// The rotated file's path.
  std::filesystem::path old_path() const;

 private:
  bool open();
  void rotate();

  std::filesystem::path path_;
  std::size_t limit_;
  std::size_t size_ = 0;
  std::ofstream out_;
  bool failed_ = false;
};

}  // namespace engine
