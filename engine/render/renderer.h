// Submits a frame's draw list to OpenGL 3.3 core: shadow map, cameras by depth, lines, widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/gl.h"
#include "engine/render/gpu.h"

namespace platform {
class Texture;
}

namespace engine {

class CubemapGl;
class Font;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Makes programs, buffers and the font; needs a current GL context. False with a reason.
  bool init(const std::string& font_path, std::string& error);
  /// Draws the list into the window's framebuffer.
  void render(const DrawList& list);
  /// The showcase materials (paint, glow) are drawn by this in each camera pass; null: plain boxes.
  void set_material_pass(CubemapGl* pass) { material_pass_ = pass; }
  /// The window's last drawn frame as an image (rows top to bottom).
  bool read_pixels(int width, int height, platform::Texture& out) const;

 private:
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int size = 0;
  };
  /// The window's 3D picture drawn below the window's size, scaled up before the widgets go on.
  struct SceneTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  void draw_shadow_map(const DrawList& list, const CameraItem& main, Mat4& light_matrix);
  void draw_camera(const DrawList& list, const CameraItem& cam, const Mat4& light_matrix, bool with_shadows);
  void draw_ui(const DrawList& list);
  void ensure_shadow_map(int size);
  /// The meshes cam draws (layer mask, draw distance), nearest first, into order_.
  void order_meshes(const DrawList& list, const CameraItem& cam, float draw_distance);
  Target& ensure_target(int index, int size);
  SceneTarget& ensure_scene_target(int width, int height);
  /// Binds where screen cameras draw this frame: the window, or the scene target when scaled.
  void bind_screen();
  /// Stretches the scene target over the whole window.
  void draw_scene_target();
  void ui_quad(platform::Rect r, platform::Rect uv, platform::Color c);
  void ui_flush();
  void ui_use(GLuint texture, int mode);
  void ui_text(const UiItem& item);

  GLuint mesh_program_ = 0, depth_program_ = 0, ui_program_ = 0, blit_program_ = 0;
  bool shadow_gather_ = false;  // the mesh shader gathers its shadow comparisons (GLSL 4.00)
  GLuint blit_vao_ = 0;
  GLuint cube_vao_ = 0, cube_vbo_ = 0;
  GLuint line_vao_ = 0, line_vbo_ = 0;
  GLuint ui_vao_ = 0, ui_vbo_ = 0;
  GLuint white_ = 0;
  GLuint shadow_fbo_ = 0, shadow_depth_ = 0;
  int shadow_size_ = 0;
  std::vector<Target> targets_;
  /// Squared distance and index of each mesh a camera draws; kept between frames.
  std::vector<std::pair<float, std::uint32_t>> order_;
  SceneTarget scene_;
  bool scene_scaled_ = false;  // this frame's screen cameras draw into scene_
  std::unique_ptr<Font> font_;
  GpuTextures textures_;
  std::vector<float> ui_vertices_;
  GLuint ui_texture_ = 0;
  int ui_mode_ = 0;
  CubemapGl* material_pass_ = nullptr;
  long frame_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
