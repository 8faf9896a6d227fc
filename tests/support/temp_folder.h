// Test helpers: a private temporary folder and a log line recorder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amb-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects log lines while alive, then gives the previous sink back.
class LogRecorder : public platform::LogSink {
 public:
  LogRecorder() : previous_(platform::set_log_sink(this)) {}
  ~LogRecorder() override { platform::set_log_sink(previous_); }
  void write(std::string_view line) override { lines.emplace_back(line); }
  int count_containing(std::string_view part) const {
    int n = 0;
    for (const auto& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;

 private:
  platform::LogSink* previous_;
};

}  // namespace test
