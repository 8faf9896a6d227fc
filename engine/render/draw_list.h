// What one frame draws, gathered from the scene without any GL: cameras, meshes, lines, widgets.
// The renderer only submits this list, so materials, targets and passes slot in here later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/mat4.h"
#include "platform/image.h"
#include "platform/math.h"
#include "platform/object.h"

namespace platform {
class Material;
}

namespace engine {

class World;
struct Clock;

/// A render target: the window (kScreen) or an offscreen texture drawn by a widget.
inline constexpr int kScreen = -1;

struct CameraItem {
  Mat4 view;
  Mat4 projection;
  platform::Vec3 position;
  platform::Vec3 forward;
  platform::Color background;
  float depth = 0;
  bool orthographic = false;
  float orthographic_size = 5;
  float field_of_view = 60;
  int target = kScreen;
  int culling_mask = -1;  // the layers it draws, one bit each
  bool culls_in(int layer) const { return layer >= 0 && layer < 32 && (culling_mask >> layer) & 1; }
};

struct MeshItem {
  Mat4 model;
  platform::Color color;
  platform::Vec3 center;  // world position, for the draw distance
  bool cast_shadows = true;
  int layer = 0;
  const platform::Material* material = nullptr;  // its first shared material, alive while the frame is drawn
};

/// A ribbon of triangles in line_vertices.
struct LineItem {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  platform::Color color;
  int layer = 0;
};

struct UiItem {
  enum class Kind { Quad, Texture, Offscreen, Text, Outline };
  Kind kind = Kind::Quad;
  platform::Rect rect;  // window pixels, origin top left
  platform::Color color;
  const platform::Texture* texture = nullptr;  // Texture
  platform::Rect uv{0, 0, 1, 1};               // of the texture, origin top left
  int target = 0;                               // Offscreen: which camera target
  const std::string* text = nullptr;            // Text: owned by the widget, alive for the frame
  float font_px = 14;
  const platform::GameObject* object = nullptr;  // the widget's object (tests find it by this)
};

struct DrawList {
  std::vector<CameraItem> cameras;  // sorted by depth
  std::vector<MeshItem> meshes;
  std::vector<LineItem> lines;
  std::vector<platform::Vec3> line_vertices;
  std::vector<UiItem> ui;
  int width = 0, height = 0;  // window pixels
  float ui_scale = 1;         // window pixels per reference-canvas unit
  int quality = 2;
  bool shadows = true;

  void clear();
};

/// Builds a frame's draw list from the scene; every buffer is kept for the next frame.
class DrawListBuilder {
 public:
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

  DrawListBuilder();
  /// Gathers what the scene shows in a window of width x height pixels. `alpha` (0..1) is how far
  /// the frame lies between the last two physics steps: moving bodies are drawn interpolated.
  void build(const World& world, const Clock& clock, int width, int height, float alpha, DrawList& out);

 private:
  struct BodyPose {
    const platform::GameObject* object = nullptr;
    platform::Vec3 previous, current;
    platform::Quat previous_rotation, current_rotation;
    long step = -1;  // physics step count when `current` was taken
    bool seen = false;
  };
  void visit_3d(const platform::GameObject& o, const Mat4& parent, bool parent_moved, DrawList& out);
  void visit_ui(const platform::GameObject& o, platform::Rect parent, float alpha, bool laid_out, DrawList& out);
  Mat4 body_matrix(const platform::GameObject& o);
  void resolve_targets(DrawList& out);

  std::vector<BodyPose> bodies_;
  long physics_steps_ = 0;
  float alpha_ = 1;
};

}  // namespace engine
