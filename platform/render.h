// The render model: cameras, meshes, mesh and line renderers, copies between textures, the device's
// abilities. The windowed renderer draws it; headless runs record what would be drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/material.h"
#include "platform/reflect.h"
#include "platform/texture.h"

namespace platform {

class Camera;

/// Implemented by a component that acts right after the camera on its object renders.
class PostRenderHook {
 public:
  virtual ~PostRenderHook() = default;
  virtual void on_post_render(Camera& camera) = 0;
};

enum class CameraClear { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
  AMB_COMPONENT(Camera)
 public:
  bool orthographic = false;
  /// Half the view's height in world units, when orthographic.
  float orthographic_size = 5.0f;
  /// Vertical field of view in degrees, when perspective.
  float field_of_view = 60.0f;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000.0f;
  /// Bit n set: objects on layer n are drawn. -1 draws every layer.
  int culling_mask = -1;
  /// Drawing order among enabled cameras (lower first).
  float depth = 0;
  Color background{0.2f, 0.3f, 0.4f, 1};
  CameraClear clear_flags = CameraClear::Skybox;
  /// Width over height; 0 follows the target (or the screen).
  float aspect = 0;
  bool allow_hdr = false;
  /// The engine's rendering path number (0 vertex-lit, 1 forward, 2 deferred).
  int rendering_path = 1;
  /// Where it draws; null draws to the screen.
  std::shared_ptr<RenderTexture> target_texture;

  /// True when objects on that layer are drawn by this camera.
  bool culls_in(int layer) const { return layer >= 0 && layer < 32 && (culling_mask >> layer) & 1; }
  /// Renders now, once, into its target (recorded; the camera need not be enabled).
  void render();
  /// Renders the faces in face_mask (bit n = face n) of a cube render texture from its position.
  /// False when the texture is no cube.
  bool render_to_cubemap(RenderTexture& cube, int face_mask = kAllCubeFaces);

  /// The enabled camera on the active object tagged "MainCamera", or nullptr.
  static Camera* main();
};

/// Triangles from vertex, normal and index lists.
class Mesh {
 public:
  std::string name;
  void set_vertices(std::span<const Vec3> v) { vertices_.assign(v.begin(), v.end()), ++revision_; }
  void set_normals(std::span<const Vec3> n) { normals_.assign(n.begin(), n.end()), ++revision_; }
  /// Three indices per triangle; false (nothing changed) when one is past the vertex list.
  bool set_triangles(std::span<const int> indices);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<int>& triangles() const { return triangles_; }
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<Vec3> vertices_, normals_;
  std::vector<int> triangles_;
  std::uint64_t revision_ = 0;
};

/// Draws a mesh (a built-in shape by name, or mesh_data) with its materials.
class MeshRenderer : public Component {
  AMB_COMPONENT(MeshRenderer)
 public:
  /// Built-in shape: "box", "quad", "sphere", "cylinder"; mesh_data wins when set.
  std::string mesh = "box";
  std::shared_ptr<Mesh> mesh_data;
  /// The colour of its own material when the scene names no material.
  Color color;
  bool cast_shadows = true;
  bool receive_shadows = true;
  /// Materials as named by the scene, possibly shared with other renderers.
  std::vector<std::shared_ptr<Material>> shared_materials;

  void awake() override;
  /// Sets the colour, and so the colour of its own material when it draws with one.
  void set_color(Color c);
  /// The first shared material (nullptr without one); changing it changes every renderer sharing it.
  Material* shared_material() const { return shared_materials.empty() ? nullptr : shared_materials[0].get(); }
  /// Sets the first shared material.
  void set_shared_material(std::shared_ptr<Material> material);
  /// This renderer's own material: the first call copies the shared one, so changes stay here.
  Material& material();

 private:
  bool own_material_ = false;
};

/// A polyline through world points; hidden while disabled.
class LineRenderer : public Component {
  AMB_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> positions;
  float width = 0.5f;
  Color color;
  std::shared_ptr<Material> material;

  /// Sets the number of points (new ones at the origin); reserve ahead to keep it allocation-free.
  void set_position_count(std::size_t n) { positions.resize(n); }
  std::size_t position_count() const { return positions.size(); }
  /// Sets point i; nothing past the end.
  void set_position(std::size_t i, Vec3 p) {
    if (i < positions.size()) positions[i] = p;
  }
  /// Shown when enabled on an active object.
  bool shown() const { return is_active_and_enabled(); }
};

/// Plays a named animation state while enabled.
class Animator : public Component {
  AMB_COMPONENT(Animator)
 public:
  std::string state;
  /// Switches to the named state.
  void play(const std::string& name) { state = name; }
};

/// What the graphics device can do.
struct RenderDevice {
  /// Shader model times ten (30 = shader model 3.0).
  static int shader_level();
  static bool supports_render_textures();
  static bool supports_format(RenderTextureFormat format);
};

/// Copies and immediate draws outside cameras.
struct Graphics {
  /// Copies source into target through a material pass (no material: a plain copy). Target null: the screen.
  static void blit(const TextureRef& source, RenderTexture* target, Material* material = nullptr, int pass = 0);
  /// Draws one full-target quad with a material pass into the camera's target being rendered, texture
  /// coordinates inset by `inset` on every side.
  static void draw_quad(Material& material, int pass, float inset);
};

}  // namespace platform
