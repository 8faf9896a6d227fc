// The 3D passes: a shadow map from the sun, then each camera by depth with light, fog and lines.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/cubemap_gl.h"
#include "engine/render/font.h"
#include "engine/render/quality.h"
#include "engine/render/sun.h"
#include "platform/image.h"

namespace engine {
namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat4 u_light;
uniform vec3 u_to_sun;
// A box face is flat: its light is the same over the whole face, passed on without interpolation.
flat out float v_diffuse;
out vec3 v_world;
out vec4 v_light;
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_diffuse = max(dot(normalize(mat3(u_model) * a_normal), u_to_sun), 0.0);
  v_light = u_light * world;
  gl_Position = u_view_projection * world;
})";

// The fragment shader's body; a first line names the GLSL version and whether shadows are gathered.
const char* kMeshFragment = R"(
flat in float v_diffuse;
in vec3 v_world;
in vec4 v_light;
uniform vec4 u_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
uniform int u_lit;
uniform int u_taps;
uniform float u_texel;
uniform sampler2DShadow u_shadow;
out vec4 o_color;
// The four comparisons around p blended by where p falls between their texels, as a filtering
// sampler does. Gathered, they come in one lookup: Mesa's software rasterizer gathers far faster than
// it filters a comparing sampler.
float lit_2x2(vec3 p) {
#if GATHER
  vec2 t = p.xy / u_texel - 0.5;
  vec2 f = fract(t);
  vec4 g = textureGather(u_shadow, (floor(t) + 1.0) * u_texel, p.z);  // (0,1) (1,1) (1,0) (0,0)
  return mix(mix(g.w, g.z, f.x), mix(g.x, g.y, f.x), f.y);
#else
  return texture(u_shadow, p);
#endif
}
float sunlight() {
  if (u_taps == 0) return 1.0;
  vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  p.z -= 0.0015;
  if (u_taps == 1) return texture(u_shadow, p);
  return lit_2x2(p);
}
void main() {
  vec3 c = u_color.rgb;
  if (u_lit == 1) {
    // Faces turned from the sun need no shadow lookup.
    float diffuse = v_diffuse > 0.0 ? v_diffuse * sunlight() : 0.0;
    c = c * (u_ambient + (vec3(1.0) - u_ambient) * diffuse);
  }
  float d = distance(v_world, u_eye);
  float fog = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
  o_color = vec4(mix(c, u_fog_color, fog), u_color.a);
})";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_model;
uniform mat4 u_light;
void main() { gl_Position = u_light * u_model * vec4(a_pos, 1.0); })";

const char* kDepthFragment = R"(#version 330 core
void main() {})";

// A plain textured rectangle over the whole window, corners from the vertex index: the shape and
// shader Mesa's software rasterizer copies fastest.
const char* kBlitVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  v_uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

const char* kBlitFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv); })";

struct MeshUniforms {
  GLint model, view_projection, light, color, to_sun, ambient, eye, fog_color, fog, lit, taps, texel, shadow;
};
MeshUniforms g_mesh{};
GLint g_depth_model = -1, g_depth_light = -1;

// The sign of the upper-left 3x3 block's determinant: below zero the matrix mirrors.
bool mirrors(const Mat4& m) {
  const float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                    m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                    m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
  return det < 0;
}

// Back faces are culled. A mirroring view (the game's cameras flip Z) or a mirrored model (a
// negative scale) turns the winding the viewer sees round; `current` spares repeated calls.
void face_front(bool view_mirrors, const Mat4& model, GLenum& current) {
  const GLenum want = view_mirrors != mirrors(model) ? GL_CW : GL_CCW;
  if (want == current) return;
  glFrontFace(want);
  current = want;
}

// Gives a colour-and-depth target its objects (the first time) and storage of the size asked for.
void size_colour_depth(GLuint& fbo, GLuint& color, GLuint& depth, int width, int height, GLint filter) {
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
    glGenRenderbuffers(1, &depth);
  }
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

extern const char* const kUiVertexSource;
extern const char* const kUiFragmentSource;

Renderer::Renderer() = default;

Renderer::~Renderer() {
  font_.reset();
  for (Target& t : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  if (scene_.fbo) {
    glDeleteFramebuffers(1, &scene_.fbo);
    glDeleteTextures(1, &scene_.color);
    glDeleteRenderbuffers(1, &scene_.depth);
  }
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
  if (shadow_depth_) glDeleteTextures(1, &shadow_depth_);
  const GLuint buffers[] = {cube_vbo_, line_vbo_, ui_vbo_};
  glDeleteBuffers(3, buffers);
  const GLuint arrays[] = {cube_vao_, line_vao_, ui_vao_};
  glDeleteVertexArrays(3, arrays);
  glDeleteTextures(1, &white_);
  glDeleteProgram(mesh_program_);
  glDeleteProgram(depth_program_);
  glDeleteProgram(ui_program_);
  glDeleteProgram(blit_program_);
  glDeleteVertexArrays(1, &blit_vao_);
}

bool Renderer::init(const std::string& font_path, std::string& error) {
  // GLSL 4.00 gathers four shadow comparisons in one lookup; a 3.3 driver filters them instead.
  mesh_program_ = build_program(kMeshVertex, (std::string("#version 400 core\n#define GATHER 1\n") + kMeshFragment).c_str(), error);
  shadow_gather_ = mesh_program_ != 0;
  if (!mesh_program_) {
    error.clear();
    mesh_program_ = build_program(kMeshVertex, (std::string("#version 330 core\n#define GATHER 0\n") + kMeshFragment).c_str(), error);
  }
  if (!mesh_program_) return false;
  depth_program_ = build_program(kDepthVertex, kDepthFragment, error);
  if (!depth_program_) return false;
  ui_program_ = build_program(kUiVertexSource, kUiFragmentSource, error);
  if (!ui_program_) return false;
  blit_program_ = build_program(kBlitVertex, kBlitFragment, error);
  if (!blit_program_) return false;
  glUseProgram(blit_program_);
  glUniform1i(glGetUniformLocation(blit_program_, "u_texture"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &blit_vao_);

  auto loc = [&](const char* name) { return glGetUniformLocation(mesh_program_, name); };
  g_mesh = {loc("u_model"), loc("u_view_projection"), loc("u_light"), loc("u_color"), loc("u_to_sun"),
            loc("u_ambient"), loc("u_eye"), loc("u_fog_color"), loc("u_fog"), loc("u_lit"), loc("u_taps"),
            loc("u_texel"), loc("u_shadow")};
  g_depth_model = glGetUniformLocation(depth_program_, "u_model");
  g_depth_light = glGetUniformLocation(depth_program_, "u_light");

  cube_vao_ = make_unit_box(cube_vbo_);

  glGenVertexArrays(1, &line_vao_);
  glBindVertexArray(line_vao_);
  glGenBuffers(1, &line_vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, line_vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glDisableVertexAttribArray(1);
  glVertexAttrib3f(1, 0, 1, 0);

  glGenVertexArrays(1, &ui_vao_);
  glBindVertexArray(ui_vao_);
  glGenBuffers(1, &ui_vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  ui_vertices_.reserve(64 * 1024);

  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  font_ = std::make_unique<Font>();
  if (!font_->load(font_path, error)) return false;
  targets_.reserve(4);
  order_.reserve(4096);
  return glGetError() == GL_NO_ERROR || (error = "GL error while setting up", false);
}

void Renderer::ensure_shadow_map(int size) {
  if (shadow_size_ == size) return;
  if (!shadow_fbo_) glGenFramebuffers(1, &shadow_fbo_);
  if (shadow_depth_) glDeleteTextures(1, &shadow_depth_);
  glGenTextures(1, &shadow_depth_);
  glBindTexture(GL_TEXTURE_2D, shadow_depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_depth_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadow_size_ = size;
}

Renderer::Target& Renderer::ensure_target(int index, int size) {
  while (static_cast<int>(targets_.size()) <= index) targets_.emplace_back();
  Target& t = targets_[static_cast<std::size_t>(index)];
  if (t.size == size) return t;
  size_colour_depth(t.fbo, t.color, t.depth, size, size, GL_LINEAR);
  t.size = size;
  return t;
}

Renderer::SceneTarget& Renderer::ensure_scene_target(int width, int height) {
  SceneTarget& t = scene_;
  if (t.width == width && t.height == height) return t;
  // Nearest texels: flat-shaded boxes keep hard edges, and the software rasterizer copies them
  // markedly faster than it filters.
  size_colour_depth(t.fbo, t.color, t.depth, width, height, GL_NEAREST);
  t.width = width;
  t.height = height;
  return t;
}

void Renderer::bind_screen() {
  if (scene_scaled_) {
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, scene_.width, scene_.height);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
  }
}

void Renderer::draw_scene_target() {
  // A textured rectangle rather than glBlitFramebuffer: Mesa's software blit takes a slower path.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(blit_program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  glBindVertexArray(blit_vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
}

void Renderer::render(const DrawList& list) {
  ++frame_;
  if (material_pass_) material_pass_->run_kept();  // the reflections the game asked for this frame
  width_ = list.width;
  height_ = list.height;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, list.width, list.height);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const CameraItem* main = nullptr;
  for (const CameraItem& cam : list.cameras)
    if (cam.target == kScreen) main = &cam;  // the last screen camera is the one the player sees
  Mat4 light_matrix;
  const bool shadows = list.shadows && main;
  if (shadows) draw_shadow_map(list, *main, light_matrix);
  // Offscreen cameras first, so widgets showing them have this frame's picture.
  for (const CameraItem& cam : list.cameras)
    if (cam.target != kScreen) draw_camera(list, cam, light_matrix, shadows);
  // Below full scale the screen cameras draw into a smaller picture, stretched over the window
  // before the widgets: fragment work falls with the square of the scale.
  // The row's scale is of the 1280x720 reference: a smaller window keeps more of its own pixels for
  // the same fragment work, a larger one fewer.
  const float row_scale = std::clamp(quality_level(list.quality).render_scale, 0.25f, 1.0f);
  const float budget = 1280.0f * 720.0f * row_scale * row_scale;
  const float pixels = static_cast<float>(list.width) * static_cast<float>(list.height);
  const float scale = std::clamp(std::sqrt(budget / std::max(pixels, 1.0f)), 0.25f, 1.0f);
  const int scene_w = std::max(1, static_cast<int>(std::lround(static_cast<float>(list.width) * scale)));
  const int scene_h = std::max(1, static_cast<int>(std::lround(static_cast<float>(list.height) * scale)));
  scene_scaled_ = main && (scene_w < list.width || scene_h < list.height);
  if (scene_scaled_) ensure_scene_target(scene_w, scene_h);
  for (const CameraItem& cam : list.cameras)
    if (cam.target == kScreen) draw_camera(list, cam, light_matrix, shadows);
  if (scene_scaled_) draw_scene_target();
  draw_ui(list);
  textures_.collect(frame_);
  if (material_pass_) material_pass_->end_frame(frame_);
}

void Renderer::draw_shadow_map(const DrawList& list, const CameraItem& main, Mat4& light_matrix) {
  const QualityLevel& q = quality_level(list.quality);
  ensure_shadow_map(q.shadow_map_size);
  // The shadowed box follows what the main camera looks at; a fixed size keeps texels steady.
  const float reach = std::min(q.draw_distance * 0.4f, 90.0f);
  const platform::Vec3 focus = main.position + main.forward * (reach * 0.6f);
  const platform::Vec3 sun = platform::normalized(kToSun);
  const Mat4 view = Mat4::look_at(focus + sun * 200.0f, focus, {0, 1, 0});
  light_matrix = Mat4::ortho(-reach, reach, -reach, reach, 1.0f, 500.0f) * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glViewport(0, 0, shadow_size_, shadow_size_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glUseProgram(depth_program_);
  glUniformMatrix4fv(g_depth_light, 1, GL_FALSE, light_matrix.m);
  glBindVertexArray(cube_vao_);
  // Front faces only: the nearest surface seen from the sun is the same, at half the work.
  glEnable(GL_CULL_FACE);
  GLenum front = GL_CCW;
  glFrontFace(front);
  const bool view_mirrors = mirrors(view);
  for (const MeshItem& m : list.meshes) {
    if (!m.cast_shadows) continue;
    face_front(view_mirrors, m.model, front);
    glUniformMatrix4fv(g_depth_model, 1, GL_FALSE, m.model.m);
    glDrawArrays(GL_TRIANGLES, 0, 36);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw_camera(const DrawList& list, const CameraItem& cam, const Mat4& light_matrix, bool with_shadows) {
  const QualityLevel& q = quality_level(list.quality);
  if (cam.target == kScreen) {
    bind_screen();
  } else {
    // As many texels as the widget showing the picture has pixels: a bigger one only costs fragments.
    float shown = 0;
    for (const UiItem& item : list.ui)
      if (item.kind == UiItem::Kind::Offscreen && item.target == cam.target && item.color.a > 0)
        shown = std::max({shown, item.rect.width, item.rect.height});
    if (shown <= 0) return;  // no widget shows it this frame
    const int size = std::clamp((static_cast<int>(std::ceil(shown)) + 15) / 16 * 16, 16, 1024);
    Target& t = ensure_target(cam.target, size);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.size, t.size);
  }
  glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  const Mat4 vp = cam.projection * cam.view;
  const platform::Vec3 sun = platform::normalized(kToSun);
  glUseProgram(mesh_program_);
  glUniformMatrix4fv(g_mesh.view_projection, 1, GL_FALSE, vp.m);
  glUniformMatrix4fv(g_mesh.light, 1, GL_FALSE, light_matrix.m);
  glUniform3f(g_mesh.to_sun, sun.x, sun.y, sun.z);
  glUniform3f(g_mesh.ambient, kAmbient.x, kAmbient.y, kAmbient.z);
  glUniform3f(g_mesh.eye, cam.position.x, cam.position.y, cam.position.z);
  glUniform3f(g_mesh.fog_color, cam.background.r, cam.background.g, cam.background.b);
  // A map from above is never fogged; the driving view fades out before the draw distance.
  if (cam.orthographic)
    glUniform2f(g_mesh.fog, 1e6f, 2e6f);
  else
    glUniform2f(g_mesh.fog, q.fog_start, q.draw_distance);
  glUniform1i(g_mesh.lit, 1);
  glUniform1i(g_mesh.taps, with_shadows ? q.shadow_filter_taps : 0);
  glUniform1f(g_mesh.texel, shadow_size_ > 0 ? 1.0f / shadow_size_ : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, with_shadows ? shadow_depth_ : 0);
  if (with_shadows) {
    // Gathered comparisons come unfiltered; otherwise the sampler blends them.
    const GLint filter = q.shadow_filter_taps > 1 && !shadow_gather_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
  glUniform1i(g_mesh.shadow, 0);

  glBindVertexArray(cube_vao_);
  glEnable(GL_CULL_FACE);
  GLenum front = GL_CCW;
  glFrontFace(front);
  const bool view_mirrors = mirrors(cam.view);
  order_meshes(list, cam, q.draw_distance);
  for (const auto& [distance2, index] : order_) {
    const MeshItem& m = list.meshes[index];
    if (m.material && material_pass_ && material_pass_->draws(*m.material)) continue;
    face_front(view_mirrors, m.model, front);
    glUniformMatrix4fv(g_mesh.model, 1, GL_FALSE, m.model.m);
    glUniform4f(g_mesh.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glDrawArrays(GL_TRIANGLES, 0, 36);
  }
  // Ribbons wind whichever way their route turns.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);

  if (!list.lines.empty()) {
    glBindVertexArray(line_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, line_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.line_vertices.size() * sizeof(platform::Vec3)),
                 list.line_vertices.data(), GL_STREAM_DRAW);
    const Mat4 identity;
    glUniformMatrix4fv(g_mesh.model, 1, GL_FALSE, identity.m);
    glUniform1i(g_mesh.lit, 0);
    // Lines lie on the ground: drawn over it rather than fighting it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    for (const LineItem& l : list.lines) {
      if (!cam.culls_in(l.layer)) continue;
      glUniform4f(g_mesh.color, l.color.r, l.color.g, l.color.b, l.color.a);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(l.first), static_cast<GLsizei>(l.count));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (material_pass_) material_pass_->draw_materials(list, cam);
  glBindVertexArray(0);
}

void Renderer::order_meshes(const DrawList& list, const CameraItem& cam, float draw_distance) {
  order_.clear();
  const float far2 = draw_distance * draw_distance;
  for (std::size_t i = 0; i < list.meshes.size(); ++i) {
    const MeshItem& m = list.meshes[i];
    if (!cam.culls_in(m.layer)) continue;
    const platform::Vec3 d = m.center - cam.position;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Beyond the draw distance, unless the box is large enough to reach back in (ground, roads).
    if (!cam.orthographic && d2 > far2) {
      const float extent = std::fabs(m.model.at(0, 0)) + std::fabs(m.model.at(1, 1)) + std::fabs(m.model.at(2, 2));
      if (d.length() > draw_distance + extent) continue;
    }
    order_.emplace_back(d2, static_cast<std::uint32_t>(i));
  }
  // Nearest first: what lies behind fails the depth test before it is shaded. Equal distances keep
  // the scene's order, so the picture is the same every frame.
  std::sort(order_.begin(), order_.end());
}

bool Renderer::read_pixels(int width, int height, platform::Texture& out) const {
  if (width <= 0 || height <= 0) return false;
  out.resize(width, height);
  std::span<std::uint8_t> px = out.mutable_pixels();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL's rows run bottom to top; images run top to bottom.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = px.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = px.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return true;
}

}  // namespace engine
