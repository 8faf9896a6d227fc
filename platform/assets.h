// Assets that scene files reference by path: audio clips and object templates.
#pragma once

#include <string>

namespace platform {

/// A sound; headless runs know only its name and length.
class AudioClip {
 public:
  std::string name;
  float length_s = 1.0f;
};

/// An object template (prefab) loaded from assets/; instantiate it through object.h.
class Prefab {
 public:
  virtual ~Prefab() = default;
  /// The template's path under assets/, as scene files name it.
  virtual const std::string& path() const = 0;
};

}  // namespace platform
