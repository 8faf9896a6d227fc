// Gathers the frame's cameras, meshes, lines and widgets from the scene graph.
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/render/quality.h"
#include "engine/render_model/render_recorder.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace engine {

using platform::Color;
using platform::GameObject;
using platform::Rect;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr std::size_t kReserveMeshes = 4096, kReserveUi = 2048, kReserveLineVertices = 16384, kReserveBodies = 256;

// The GUI overlay: as many controls as the recorder keeps slots for, each a few items at most.
constexpr std::size_t kGuiOverlaySlots = 64, kGuiOverlayItemsPerControl = 13, kGuiOverlayTextReserve = 64;
constexpr float kGuiOverlayFontPx = 12;  // at one window pixel per screen pixel: two lines fit a 30-pixel control

Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// A widget's rectangle in canvas units (origin bottom left, y up) inside its parent's.
Rect layout(const platform::RectTransform& rt, Rect parent) {
  const Vec2 amin{parent.x + rt.anchor_min.x * parent.width, parent.y + rt.anchor_min.y * parent.height};
  const Vec2 amax{parent.x + rt.anchor_max.x * parent.width, parent.y + rt.anchor_max.y * parent.height};
  const Vec2 size{amax.x - amin.x + rt.size_delta.x, amax.y - amin.y + rt.size_delta.y};
  const Vec2 reference{amin.x + (amax.x - amin.x) * rt.pivot.x, amin.y + (amax.y - amin.y) * rt.pivot.y};
  const Vec2 pivot_at = reference + rt.anchored_position;
  return {pivot_at.x - rt.pivot.x * size.x, pivot_at.y - rt.pivot.y * size.y, size.x, size.y};
}

Vec3 slerp_ish(Vec3 a, Vec3 b, float t) { return platform::lerp(a, b, t); }

platform::Quat nlerp(platform::Quat a, platform::Quat b, float t) {
  // Take the short way round, then normalise: close enough between two physics steps.
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float sign = dot < 0 ? -1.0f : 1.0f;
  platform::Quat q{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
                   a.w + (b.w * sign - a.w) * t};
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
  return q;
}

}  // namespace

void DrawList::clear() {
  cameras.clear();
  meshes.clear();
  lines.clear();
  line_vertices.clear();
  ui.clear();
  gui_count = 0;
}

DrawListBuilder::DrawListBuilder() { bodies_.reserve(kReserveBodies); }

void DrawListBuilder::build(const World& world, const Clock& clock, int width, int height, float alpha,
                            DrawList& out) {
  if (out.meshes.capacity() < kReserveMeshes) {
    out.meshes.reserve(kReserveMeshes);
    out.ui.reserve(kReserveUi);
    out.line_vertices.reserve(kReserveLineVertices);
    out.lines.reserve(256);
    out.cameras.reserve(16);
  }
  out.clear();
  out.width = width;
  out.height = height;
  out.ui_scale = std::min(static_cast<float>(width) / kReferenceWidth, static_cast<float>(height) / kReferenceHeight);
  physics_steps_ = clock.physics_steps;
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
  for (BodyPose& b : bodies_) b.seen = false;

  for (const auto& scene : world.scenes()) {
    for (GameObject* root : scene->roots) {
      if (root->active_in_hierarchy() && !root->destroyed()) visit_3d(*root, Mat4{}, false, out);
    }
  }
  // Bodies that went (destroyed, deactivated) are forgotten, keeping the order of the rest.
  std::erase_if(bodies_, [](const BodyPose& b) { return !b.seen; });

  // Few cameras: an insertion sort keeps equal depths in scene order and allocates nothing.
  for (std::size_t i = 1; i < out.cameras.size(); ++i) {
    for (std::size_t j = i; j > 0 && out.cameras[j].depth < out.cameras[j - 1].depth; --j)
      std::swap(out.cameras[j], out.cameras[j - 1]);
  }

  const Rect canvas{0, 0, width / out.ui_scale, height / out.ui_scale};
  for (const auto& scene : world.scenes()) {
    for (GameObject* root : scene->roots) {
      if (root->active_in_hierarchy() && !root->destroyed()) visit_ui(*root, canvas, 1.0f, false, out);
    }
  }
  resolve_targets(out);
}

Mat4 DrawListBuilder::body_matrix(const GameObject& o) {
  const platform::Transform& t = o.transform();
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const BodyPose& b) { return b.object == &o; });
  if (it == bodies_.end()) {
    bodies_.push_back({&o, t.position(), t.position(), t.rotation(), t.rotation(), physics_steps_, true});
    it = bodies_.end() - 1;
  }
  BodyPose& b = *it;
  b.seen = true;
  if (b.step != physics_steps_) {
    // A step happened since the last frame drawn: it becomes the pose we come from.
    b.previous = b.current;
    b.previous_rotation = b.current_rotation;
    b.step = physics_steps_;
  }
  b.current = t.position();
  b.current_rotation = t.rotation();
  return Mat4::trs(slerp_ish(b.previous, b.current, alpha_), nlerp(b.previous_rotation, b.current_rotation, alpha_),
                   t.lossy_scale());
}

void DrawListBuilder::visit_3d(const GameObject& o, const Mat4& parent, bool parent_moved, DrawList& out) {
  const platform::Transform& t = o.transform();
  Mat4 world = parent * Mat4::trs(t.local_position(), t.local_rotation(), t.local_scale());
  bool moved = parent_moved;
  for (const auto& c : o.components()) {
    if (auto* body = dynamic_cast<const platform::Rigidbody*>(c.get())) {
      if (body->is_active_and_enabled() && !body->kinematic) {
        world = body_matrix(o);
        moved = true;
      }
    } else if (auto* mesh = dynamic_cast<const platform::MeshRenderer*>(c.get())) {
      if (mesh->is_active_and_enabled()) {
        // The material's colour is the one the game changes (the paint changer); the field is its start.
        const platform::Material* material = mesh->shared_material();
        const platform::Color color = material && material->has_property("_Color") ? material->color() : mesh->color;
        out.meshes.push_back(
            {world, color, {world.at(0, 3), world.at(1, 3), world.at(2, 3)}, mesh->cast_shadows, o.layer(), material});
      }
    } else if (auto* line = dynamic_cast<const platform::LineRenderer*>(c.get())) {
      if (!line->is_active_and_enabled() || line->positions.size() < 2) continue;
      LineItem item{static_cast<std::uint32_t>(out.line_vertices.size()), 0, line->color, o.layer()};
      const float half = line->width * 0.5f;
      for (std::size_t i = 0; i + 1 < line->positions.size(); ++i) {
        const Vec3 a = line->positions[i], b = line->positions[i + 1];
        // A flat ribbon on the ground plane: routes are seen from above.
        float dx = b.x - a.x, dz = b.z - a.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len <= 0) continue;
        const Vec3 side{-dz / len * half, 0, dx / len * half};
        const Vec3 quad[6] = {a - side, a + side, b + side, a - side, b + side, b - side};
        for (const Vec3& v : quad) out.line_vertices.push_back(v);
        item.count += 6;
      }
      out.lines.push_back(item);
    } else if (auto* camera = dynamic_cast<const platform::Camera*>(c.get())) {
      if (!camera->is_active_and_enabled()) continue;
      CameraItem item;
      item.position = t.position();
      const platform::Quat q = t.rotation();
      item.forward = q.rotate({0, 0, 1});
      item.view = Mat4::view(item.position, q);
      item.background = camera->background;
      item.depth = camera->depth;
      item.orthographic = camera->orthographic;
      item.orthographic_size = camera->orthographic_size;
      item.field_of_view = camera->field_of_view;
      item.culling_mask = camera->culling_mask;
      out.cameras.push_back(item);
    }
  }
  (void)moved;
  for (std::size_t i = 0; i < t.child_count(); ++i) {
    const GameObject& child = t.child(i)->game_object();
    if (child.active_in_hierarchy() && !child.destroyed()) visit_3d(child, world, moved, out);
  }
}

// Widgets are placed by a rectangle of their own or fill their parent's; a widget with no
// rectangle anywhere above it has no place on the screen and is not drawn (nor pressed).
void DrawListBuilder::visit_ui(const GameObject& o, Rect parent, float alpha, bool laid_out, DrawList& out) {
  Rect r = parent;
  if (const auto* rt = o.get_component<platform::RectTransform>()) {
    r = layout(*rt, parent);
    laid_out = true;
  }
  if (const auto* group = o.get_component<platform::CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;

  const float s = out.ui_scale;
  // Canvas units (y up) to window pixels (y down).
  const Rect px{r.x * s, out.height - (r.y + r.height) * s, r.width * s, r.height * s};
  auto push = [&](UiItem item) {
    item.object = &o;
    out.ui.push_back(item);
  };

  if (alpha > 0 && laid_out) {
    if (const auto* image = o.get_component<platform::Image>(); image && image->is_active_and_enabled()) {
      UiItem item{UiItem::Kind::Quad, px, faded(image->color, alpha)};
      const platform::Sprite* sprite = image->sprite.get();
      if (sprite && sprite->texture && !sprite->texture->empty()) {
        const auto tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
        item.kind = UiItem::Kind::Texture;
        item.texture = sprite->texture.get();
        item.uv = {sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th};
      }
      if (image->kind == platform::Image::Kind::Filled) {
        // Filled images grow from the left, as the loading and progress bars do.
        const float fill = std::clamp(image->fill_amount, 0.0f, 1.0f);
        item.rect.width *= fill;
        item.uv.width *= fill;
      }
      if (item.rect.width > 0) push(item);
    }
    if (const auto* raw = o.get_component<platform::RawImage>(); raw && raw->is_active_and_enabled()) {
      if (raw->texture && !raw->texture->empty()) {
        push({UiItem::Kind::Texture, px, faded(raw->color, alpha), raw->texture.get()});
      } else {
        // Shows a camera's picture when one is meant for it (see resolve_targets), else its colour.
        push({UiItem::Kind::Offscreen, px, faded(raw->color, alpha)});
      }
    }
    if (const auto* slider = o.get_component<platform::Slider>(); slider && slider->is_active_and_enabled()) {
      const float span = slider->max_value - slider->min_value;
      const float f = span > 0 ? std::clamp((slider->value - slider->min_value) / span, 0.0f, 1.0f) : 0.0f;
      const Rect track{px.x, px.y + px.height * 0.35f, px.width, px.height * 0.3f};
      push({UiItem::Kind::Quad, track, faded({0.15f, 0.15f, 0.2f, 0.9f}, alpha)});
      push({UiItem::Kind::Quad, {track.x, track.y, track.width * f, track.height}, faded({0.2f, 0.6f, 1, 1}, alpha)});
      const float knob = px.height;
      push({UiItem::Kind::Quad, {px.x + px.width * f - knob * 0.5f, px.y, knob, knob}, faded({1, 1, 1, 1}, alpha)});
    }
    if (const auto* toggle = o.get_component<platform::Toggle>(); toggle && toggle->is_active_and_enabled()) {
      const float side = std::min(px.width, px.height);
      const Rect box{px.x, px.y + (px.height - side) * 0.5f, side, side};
      push({UiItem::Kind::Quad, box, faded({0.9f, 0.9f, 0.9f, 1}, alpha)});
      if (toggle->is_on)
        push({UiItem::Kind::Quad, {box.x + side * 0.2f, box.y + side * 0.2f, side * 0.6f, side * 0.6f},
              faded({0.1f, 0.6f, 0.2f, 1}, alpha)});
    }
    const auto* button = o.get_component<platform::Button>();
    if (button && button->is_active_and_enabled() && !o.get_component<platform::Graphic>()) {
      // A bare button (the on-screen driving controls) still shows where the thumb goes.
      push({UiItem::Kind::Quad, px, faded({1, 1, 1, 0.22f}, alpha)});
    }
    if (const auto* text = o.get_component<platform::Text>(); text && text->is_active_and_enabled() && !text->text.empty()) {
      UiItem item{UiItem::Kind::Text, px, faded(text->color, alpha)};
      item.text = &text->text;
      item.font_px = static_cast<float>(text->font_size) * s;
      push(item);
    }
    if (platform::selected_object() == &o) {
      if (const auto* sel = o.get_component<platform::Selectable>(); sel && sel->is_interactable())
        push({UiItem::Kind::Outline, px, faded({1, 0.85f, 0.2f, 1}, alpha)});
    }
  }
  const platform::Transform& t = o.transform();
  for (std::size_t i = 0; i < t.child_count(); ++i) {
    const GameObject& child = t.child(i)->game_object();
    if (child.active_in_hierarchy() && !child.destroyed()) visit_ui(child, r, alpha, laid_out, out);
  }
}

namespace {

struct GuiOverlayLook {
  Color fill, border, text;
};

GuiOverlayLook gui_overlay_look(bool hovered, bool held) {
  if (held) return {{0.05f, 0.05f, 0.06f, 0.92f}, {0.9f, 0.9f, 0.9f, 1}, {1, 1, 1, 1}};
  if (hovered) return {{0.3f, 0.3f, 0.32f, 0.9f}, {0.9f, 0.9f, 0.9f, 1}, {1, 1, 1, 1}};
  return {{0.16f, 0.16f, 0.17f, 0.88f}, {0.6f, 0.6f, 0.62f, 0.95f}, {0.92f, 0.92f, 0.92f, 1}};
}

bool gui_overlay_contains(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// A box with its corners cut by `cut` pixels (it reads as rounded at this size) and a `line`-wide
// border; the pieces do not overlap, so the semi-opaque fill is even.
void gui_overlay_box(Rect r, float cut, float line, const GuiOverlayLook& look, std::vector<UiItem>& ui) {
  const float x = r.x, y = r.y, w = r.width, h = r.height;
  auto quad = [&](Rect q, Color c) {
    if (q.width > 0 && q.height > 0) ui.push_back({UiItem::Kind::Quad, q, c});
  };
  quad({x + cut, y + line, w - 2 * cut, h - 2 * line}, look.fill);
  quad({x + line, y + cut, cut - line, h - 2 * cut}, look.fill);
  quad({x + w - cut, y + cut, cut - line, h - 2 * cut}, look.fill);
  quad({x + cut, y, w - 2 * cut, line}, look.border);
  quad({x + cut, y + h - line, w - 2 * cut, line}, look.border);
  quad({x, y + cut, line, h - 2 * cut}, look.border);
  quad({x + w - line, y + cut, line, h - 2 * cut}, look.border);
  // The cut corners' diagonal.
  const float d = cut - line;
  quad({x + line, y + line, d, d}, look.border);
  quad({x + w - cut, y + line, d, d}, look.border);
  quad({x + line, y + h - cut, d, d}, look.border);
  quad({x + w - cut, y + h - cut, d, d}, look.border);
}

}  // namespace

// Drawn after every widget, as the immediate-mode GUI always lies on top of the canvas.
void DrawListBuilder::add_gui(const GuiControl* controls, std::size_t count, int screen_width, int screen_height,
                              const GuiPointer& pointer, DrawList& out) {
  if (out.gui_slots.size() < kGuiOverlaySlots) {
    out.gui_slots.resize(kGuiOverlaySlots);
    for (GuiItem& g : out.gui_slots) g.text.reserve(kGuiOverlayTextReserve);
  }
  count = std::min(count, kGuiOverlaySlots);
  if (out.ui.capacity() < out.ui.size() + count * kGuiOverlayItemsPerControl)
    out.ui.reserve(out.ui.size() + kGuiOverlaySlots * kGuiOverlayItemsPerControl);
  out.gui_count = 0;
  // Screen pixels onto window pixels: one for one in a played window, stretched when a scripted run
  // keeps its own screen size in a window of another.
  const float sx = static_cast<float>(out.width) / static_cast<float>(std::max(screen_width, 1));
  const float sy = static_cast<float>(out.height) / static_cast<float>(std::max(screen_height, 1));
  const float k = std::min(sx, sy);
  const float line = std::max(1.0f, std::round(k)), cut = line + std::max(1.0f, std::round(k));
  const float pad = std::round(3 * k);
  for (std::size_t i = 0; i < count; ++i) {
    const GuiControl& c = controls[i];
    GuiItem& g = out.gui_slots[out.gui_count++];
    g.button = c.kind == GuiControl::Kind::Button;
    g.rect = {std::round(c.rect.x * sx), std::round(c.rect.y * sy), std::round(c.rect.width * sx),
              std::round(c.rect.height * sy)};
    g.text.assign(c.text);
    const Rect inner{g.rect.x + pad, g.rect.y, g.rect.width - 2 * pad, g.rect.height};
    UiItem text{UiItem::Kind::Text, inner};
    text.text = &g.text;
    text.font_px = kGuiOverlayFontPx * k;
    if (g.button) {
      const bool hovered = pointer.over_window && gui_overlay_contains(g.rect, pointer.at);
      const GuiOverlayLook look = gui_overlay_look(hovered, hovered && pointer.held);
      gui_overlay_box(g.rect, cut, line, look, out.ui);
      text.color = look.text;
    } else if (!g.text.empty()) {
      // A label lies on whatever the scene shows there: a dark shadow keeps it readable on light widgets.
      text.text_top_left = true;
      UiItem shadow = text;
      shadow.rect.x += line;
      shadow.rect.y += line;
      shadow.color = {0, 0, 0, 0.8f};
      out.ui.push_back(shadow);
      text.color = {1, 1, 1, 1};
    }
    if (!g.text.empty()) out.ui.push_back(text);
  }
}

// Until cameras name their target texture, a camera drawn after a perspective one with an
// orthographic lens (the minimap's) draws into offscreen target 0, which the topmost widget
// without a texture of its own shows; every other camera draws to the window.
void DrawListBuilder::resolve_targets(DrawList& out) {
  bool perspective_before = false, map_taken = false;
  for (CameraItem& cam : out.cameras) {
    if (cam.orthographic && perspective_before && !map_taken) {
      cam.target = 0;
      map_taken = true;
    }
    if (!cam.orthographic) perspective_before = true;
  }
  // The picture goes to the topmost such widget; the others have nothing to show yet (a video
  // frame still to come).
  UiItem* shows_map = nullptr;
  for (UiItem& item : out.ui)
    if (item.kind == UiItem::Kind::Offscreen) shows_map = &item;
  for (UiItem& item : out.ui) {
    if (item.kind != UiItem::Kind::Offscreen) continue;
    if (map_taken && &item == shows_map) item.color = {1, 1, 1, item.color.a};
    else item.color.a = 0;
  }
  const QualityLevel& q = quality_level(out.quality);
  for (CameraItem& cam : out.cameras) {
    const float aspect = cam.target == kScreen ? static_cast<float>(std::max(out.width, 1)) / std::max(out.height, 1)
                                               : 1.0f;
    if (cam.orthographic) {
      const float h = cam.orthographic_size;
      cam.projection = Mat4::ortho(-h * aspect, h * aspect, -h, h, 0.3f, 1000.0f);
    } else {
      cam.projection = Mat4::perspective(cam.field_of_view, aspect, 0.3f, q.draw_distance);
    }
  }
}

}  // namespace engine
