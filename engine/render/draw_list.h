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
struct GuiControl;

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
  bool text_top_left = false;                    // Text: from the top left corner rather than centred
};

/// A control of the last immediate-mode GUI pass, placed in window pixels. Its text is a copy the
/// list keeps between frames, so a steady frame reuses it.
struct GuiItem {
  bool button = false;
  platform::Rect rect;  // window pixels, origin top left
  std::string text;
};

/// Where the pointer is over the GUI overlay, for its hover and held looks.
struct GuiPointer {
  bool over_window = false;
  platform::Vec2 at;  // window pixels
  bool held = false;  // the left button or a finger is down on a GUI button
};

struct DrawList {
  std::vector<CameraItem> cameras;  // sorted by depth
  std::vector<MeshItem> meshes;
  std::vector<LineItem> lines;
  std::vector<platform::Vec3> line_vertices;
  std::vector<UiItem> ui;  // widgets in drawing order, then the GUI overlay on top of them
  std::vector<GuiItem> gui_slots;  // the first gui_count are this frame's GUI controls
  std::size_t gui_count = 0;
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
  /// Puts the last GUI pass's controls on top of the widgets built: `controls` are in screen pixels
  /// of a screen_width x screen_height screen, stretched onto the window the list was built for.
  void add_gui(const GuiControl* controls, std::size_t count, int screen_width, int screen_height, const GuiPointer& pointer,
               DrawList& out);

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
