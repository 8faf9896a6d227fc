// Cameras, copies and the device's abilities: recorded for headless runs, drawn by the window.
#include "engine/render_model/render_recorder.h"
#include "engine/render_model/render_sink.h"
#include "platform/render.h"

namespace platform {

namespace {
// A component takes part by also deriving from PostRenderHook: the cast picks such components out
// of the camera's own object, in component order. Hooks on other objects are not called.
void after_render(Camera& camera) {
  for (const auto& c : camera.game_object().components())
    if (auto* hook = dynamic_cast<PostRenderHook*>(c.get())) hook->on_post_render(camera);
}
}  // namespace

// The order matters: the record goes in first, so renders started by hooks are listed after it;
// the sink then draws, the target is marked, and only then do hooks run. A hook that calls
// Graphics::draw_quad therefore draws over the finished picture.
void Camera::render() {
  engine::RenderRecord r;
  r.kind = engine::RenderRecord::Kind::CameraRender;
  r.camera = this;
  r.target = target_texture.get();
  engine::render_recorder().record(r);
  if (engine::RenderSink* sink = engine::render_sink()) sink->camera_render(*this);
  if (target_texture) target_texture->mark_rendered();
  after_render(*this);
}

bool Camera::render_to_cubemap(RenderTexture& cube, int face_mask) {
  // Refused before anything is recorded or drawn, so false means the texture is untouched.
  if (!cube.is_cube()) return false;
  for (int face = 0; face < 6; ++face) {
    // Bit n selects face n. A mask of 5 (binary 101) renders faces 0 and 2; bits above 5 are
    // ignored.
    if (!(face_mask & (1 << face))) continue;
    engine::RenderRecord r;
    r.kind = engine::RenderRecord::Kind::CubeFace;
    r.camera = this;
    r.target = &cube;
    r.face = face;
    engine::render_recorder().record(r);
    if (engine::RenderSink* sink = engine::render_sink()) sink->cube_face(*this, cube, face);
    // Hooks run once per chosen face, before the next face starts, so a quad they draw belongs to
    // the face just rendered.
    after_render(*this);
  }
  // Marked once, after the last face; hooks run before this mark, unlike in render().
  cube.mark_rendered();
  return true;
}

// Only the one object that the tag lookup returns is considered. If its camera is missing or
// disabled the result is null, with no search for another tagged object.
Camera* Camera::main() {
  GameObject* o = find_with_tag("MainCamera");
  if (!o) return nullptr;
  Camera* c = o->get_component<Camera>();
  return c && c->enabled() ? c : nullptr;
}

int RenderDevice::shader_level() { return engine::render_recorder().device().shader_level; }
bool RenderDevice::supports_render_textures() { return engine::render_recorder().device().render_textures; }
bool RenderDevice::supports_format(RenderTextureFormat format) {
  const auto& d = engine::render_recorder().device();
  // Without render textures no format is supported, whatever the half-float flag says.
  if (!d.render_textures) return false;
  return format != RenderTextureFormat::RGBAHalf || d.half_float_textures;
}

// A null target means the screen, which has no texture to mark as rendered. The record keeps raw
// pointers and the source's id, so it does not keep the textures or material alive.
void Graphics::blit(const TextureRef& source, RenderTexture* target, Material* material, int pass) {
  engine::RenderRecord r;
  r.kind = engine::RenderRecord::Kind::Blit;
  r.source = source.id();
  r.target = target;
  r.material = material;
  r.pass = pass;
  engine::render_recorder().record(r);
  if (engine::RenderSink* sink = engine::render_sink()) sink->blit(source, target, material, pass);
  if (target) target->mark_rendered();
}

// The record's target stays null, because the quad goes to whatever camera target is being
// rendered at the time.
void Graphics::draw_quad(Material& material, int pass, float inset) {
  engine::RenderRecord r;
  r.kind = engine::RenderRecord::Kind::Quad;
  r.material = &material;
  r.pass = pass;
  r.inset = inset;
  engine::render_recorder().record(r);
  if (engine::RenderSink* sink = engine::render_sink()) sink->quad(material, pass, inset);
}

bool Gui::button(Rect rect, std::string_view text) {
  return engine::render_recorder().gui_control(engine::GuiControl::Kind::Button, rect, text);
}
// The result is dropped because a label never answers a press, even when its text equals the
// awaited label.
void Gui::label(Rect rect, std::string_view text) {
  engine::render_recorder().gui_control(engine::GuiControl::Kind::Label, rect, text);
}
int Screen::width() { return engine::render_recorder().device().screen_width; }
int Screen::height() { return engine::render_recorder().device().screen_height; }

AMB_REGISTER_COMPONENT(Camera) {
  b.field("orthographic", &Camera::orthographic);
  b.field("orthographic_size", &Camera::orthographic_size);
  b.field("field_of_view", &Camera::field_of_view);
  b.field("near_clip_plane", &Camera::near_clip_plane);
  b.field("far_clip_plane", &Camera::far_clip_plane);
  b.field("culling_mask", &Camera::culling_mask);
  b.field("depth", &Camera::depth);
  b.field("background", &Camera::background);
  b.field("clear_flags", &Camera::clear_flags);
  b.field("aspect", &Camera::aspect);
  b.field("allow_hdr", &Camera::allow_hdr);
  b.field("rendering_path", &Camera::rendering_path);
  b.field("target_texture", &Camera::target_texture);
  b.op("Render", &Camera::render);
}

}  // namespace platform
