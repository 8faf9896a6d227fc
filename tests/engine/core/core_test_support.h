// A throwaway assets folder and an engine over it, for tests of the scene graph.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "tests/support/temp_folder.h"

namespace test {

// Makes a fresh folder with a scenes folder in it, lets a test write files there by relative path,
// and removes the whole tree on destruction.
class TempAssets {
 public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amb-core-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, so it needs a writable string.
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "scenes");
  }
  ~TempAssets() { std::filesystem::remove_all(root_); }
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

using LogCapture = LogRecorder;

}  // namespace test
