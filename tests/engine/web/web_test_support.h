// Helpers shared by the web tests: a log line recorder and a scratch folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace engine::testing_web {

// Records log lines while it lives.
class LogRecorder : public platform::LogSink {
 public:
  LogRecorder() : previous_(platform::set_log_sink(this)) {}
  ~LogRecorder() override { platform::set_log_sink(previous_); }
  void write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;

 private:
  platform::LogSink* previous_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amb-web-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace engine::testing_web
