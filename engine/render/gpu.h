// Small GL helpers: shader programs, and the textures uploaded from CPU-side images.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/render/gl.h"

namespace platform {
class Texture;
}

namespace engine {

/// Compiles and links a program from vertex and fragment sources; 0 with the log in error.
GLuint build_program(const char* vertex, const char* fragment, std::string& error);

/// A vertex array of a unit box centred on the origin, 36 vertices (two triangles per face): position
/// at attribute 0, normal at 1. Each triangle winds counter-clockwise seen from outside, so back faces
/// can be culled. The buffer behind it goes to `vbo`; the array is left bound.
GLuint make_unit_box(GLuint& vbo);

/// GL copies of platform textures, uploaded again when a texture's revision changes.
class GpuTextures {
 public:
  ~GpuTextures();
  /// The GL texture showing t (uploaded now if new or changed).
  GLuint get(const platform::Texture& t, long frame);
  /// Lets go of textures not drawn for a while (their images may be gone).
  void collect(long frame);

 private:
  struct Entry {
    GLuint id = 0;
    std::uint64_t revision = 0;
    int width = 0, height = 0;
    long last_used = 0;
  };
  std::unordered_map<const platform::Texture*, Entry> entries_;
};

}  // namespace engine
