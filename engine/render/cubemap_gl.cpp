// Render targets for the game's own textures, the six reflection shaders, and the showcase materials.
// Every target, program and buffer is made once; a face drawn again allocates nothing.
#include "engine/render/cubemap_gl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/render/gpu.h"
#include "engine/render/sun.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace engine {
namespace {

constexpr std::size_t kMaxSurfaces = 32, kMaxMeshes = 16, kMaxBoxesPerDraw = 256;
// A batch's room, made once: a full batch is run then and there.
constexpr std::size_t kBatchCommands = 256, kBatchBoxes = 2048, kBatchProjections = 64;
constexpr long kIdleFrames = 600;
// How far outside what an inset quad shows the passes before it stay exact: two rounds of the
// blur reach about 0.05 in from each side.
constexpr float kReadMargin = 0.08f;
// The blur's outermost lookup from its texel, in steps (a filtered read one texel further).
constexpr float kBlurTapReach = 3.2307692308f;

// ---- Lit geometry seen by a scene camera (a face of the reflection) ----
const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;  // per box: its model matrix by columns, colour and glow
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec3 i_emission;
uniform mat4 u_view_projection;
out vec3 v_normal;
flat out vec3 v_color;
flat out vec3 v_emission;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  v_normal = mat3(model) * a_normal;
  v_color = i_color.rgb;
  v_emission = i_emission;
  gl_Position = u_view_projection * model * vec4(a_pos, 1.0);
})";

const char* kSceneFragment = R"(#version 330 core
in vec3 v_normal;
flat in vec3 v_color;
flat in vec3 v_emission;
uniform vec3 u_to_sun;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
  float diffuse = max(dot(normalize(v_normal), u_to_sun), 0.0);
  o_color = vec4(v_color * (u_ambient + (vec3(1.0) - u_ambient) * diffuse) + v_emission, 1.0);
})";

// ---- Hidden/CubemapProjection: the projection cube shows the encoded cube, decoded to HDR. The
// face nearest the camera samples the direction opposite its corners: with the cube's half-turn
// roll that is the face being blurred, the right way up. ----
const char* kProjectionVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_model;
uniform mat4 u_view_projection;
out vec3 v_dir;
void main() {
  v_dir = -a_pos;
  gl_Position = u_view_projection * u_model * vec4(a_pos, 1.0);
})";

const char* kProjectionFragment = R"(#version 330 core
in vec3 v_dir;
uniform samplerCube u_cube;
uniform int u_square;
out vec4 o_color;
void main() {
  vec4 e = texture(u_cube, v_dir);
  vec3 c = e.rgb * e.a * 8.0;
  if (u_square == 1) c *= c;
  o_color = vec4(c, 1.0);
})";

// ---- Full-target passes: a unit quad, texture coordinates inset on every side; `flip` writes it
// upside down, which is how a cube face stores the picture a scene camera took for it. ----
const char* kPassVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
uniform float u_inset;
uniform int u_flip;
out vec2 v_uv;
void main() {
  v_uv = mix(vec2(u_inset), vec2(1.0 - u_inset), a_pos);
  vec2 p = a_pos;
  if (u_flip == 1) p.y = 1.0 - p.y;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// The copy passes' fragment shaders below are bodies: pass_source puts their switches and
// kPassSteps (the inputs every one reads, and the steps they share) in front.

// Hidden/CubemapQuad (both passes) and plain copies.
const char* kCopyFragment = R"(
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv); })";

// The steps the copies are made of, shared by their own programs and the passes that fold them
// together (the same GLSL, so both draw the same): the RGBM encode with a range of 8 (pass 0,
// gamma, stores square roots; -1 leaves the colour as it is), the edge smoothing and the darkening
// of the floor below the vehicle.
const char* kPassSteps = R"(
in vec2 v_uv;
uniform sampler2D u_tex;
vec4 encoded(vec4 c, int pass) {
  if (pass < 0) return c;
  vec3 x = max(c.rgb, vec3(0.0));
  if (pass == 0) x = sqrt(x);
  float m = clamp(max(max(x.r, x.g), x.b) / 8.0, 1.0 / 255.0, 1.0);
  m = ceil(m * 255.0) / 255.0;
  return vec4(min(x / (8.0 * m), vec3(1.0)), m);
}
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Where texel p and its four neighbours disagree strongly (an edge), blends towards their mean.
vec4 smoothed(sampler2D t, ivec2 p) {
  ivec2 hi_p = textureSize(t, 0) - 1;
  vec4 c = texelFetch(t, p, 0);
  vec3 a = texelFetch(t, clamp(p + ivec2(-1, 0), ivec2(0), hi_p), 0).rgb;
  vec3 b = texelFetch(t, clamp(p + ivec2(1, 0), ivec2(0), hi_p), 0).rgb;
  vec3 d = texelFetch(t, clamp(p + ivec2(0, -1), ivec2(0), hi_p), 0).rgb;
  vec3 e = texelFetch(t, clamp(p + ivec2(0, 1), ivec2(0), hi_p), 0).rgb;
  float la = luma(a), lb = luma(b), ld = luma(d), le = luma(e), lc = luma(c.rgb);
  float lo = min(lc, min(min(la, lb), min(ld, le)));
  float hi = max(lc, max(max(la, lb), max(ld, le)));
  float k = clamp((hi - lo) / max(hi, 0.05) - 0.2, 0.0, 0.5);
  return vec4(mix(c.rgb, (a + b + d + e) * 0.25, k), c.a);
}
// Darker towards the middle of the face (uv from 0 to 1 across it).
vec4 darkened(vec4 c, vec2 uv) {
  float r = length(uv - vec2(0.5)) * 2.0;
  return vec4(c.rgb * mix(0.3, 1.0, smoothstep(0.15, 1.0, r)), c.a);
}
)";

// Hidden/CubemapEncode.
const char* kEncodeFragment = R"(
uniform int u_gamma;
out vec4 o_color;
void main() { o_color = encoded(texture(u_tex, v_uv), u_gamma == 1 ? 0 : 1); })";

// Hidden/CubemapBlur: a nine-tap Gaussian along u_step (pass 0 across, pass 1 down), read as five
// filtered lookups, each landing between two taps in the ratio of their weights.
const char* kBlurFragment = R"(
uniform vec2 u_step;
out vec4 o_color;
void main() {
  vec2 d1 = u_step * 1.3846153846, d2 = u_step * 3.2307692308;
  o_color = texture(u_tex, v_uv) * 0.2270270270 +
            (texture(u_tex, v_uv + d1) + texture(u_tex, v_uv - d1)) * 0.3162162162 +
            (texture(u_tex, v_uv + d2) + texture(u_tex, v_uv - d2)) * 0.0702702703;
})";

// Hidden/CubemapShadow: the floor straight below the vehicle darkens.
const char* kShadowFragment = R"(
out vec4 o_color;
void main() { o_color = darkened(texture(u_tex, v_uv), v_uv); })";

// Hidden/CubemapSmooth. Unfiltered reads: this runs over every face.
const char* kSmoothFragment = R"(
out vec4 o_color;
void main() { o_color = smoothed(u_tex, ivec2(gl_FragCoord.xy)); })";

// The smoothing, the downward face's darkening and the encoding in one pass, read at the texel
// the quad shows (same size, no inset): written to one or two targets (a cube face of each cube),
// each target encoded or not on its own.
const char* kFaceFragment = R"(
layout(location = 0) out vec4 o_first;
layout(location = 1) out vec4 o_second;
void main() {
  ivec2 size = textureSize(u_tex, 0);
  ivec2 p = clamp(ivec2(v_uv * vec2(size)), ivec2(0), size - 1);
  vec4 c = SMOOTH == 1 ? smoothed(u_tex, p) : texelFetch(u_tex, p, 0);
  if (SHADOW == 1) c = darkened(c, v_uv);
  o_first = encoded(c, ENC0);
  o_second = encoded(c, ENC1);
})";

// Hidden/CubemapBlur run once or twice over along one axis in one pass (twice: the five taps
// convolved with themselves, thirteen lookups), optionally encoded into a second target.
const char* kFoldFragment = R"(
uniform vec2 u_step;
layout(location = 0) out vec4 o_first;
layout(location = 1) out vec4 o_second;
vec4 at(vec2 d) { return texture(u_tex, v_uv + d); }
void main() {
  const float w0 = 0.2270270270, w1 = 0.3162162162, w2 = 0.0702702703;
  vec2 d1 = u_step * 1.3846153846, d2 = u_step * 3.2307692308;
  vec4 s;
  if (ROUNDS == 1) {
    s = at(vec2(0.0)) * w0 + (at(d1) + at(-d1)) * w1 + (at(d2) + at(-d2)) * w2;
  } else {
    s = at(vec2(0.0)) * (w0 * w0 + 2.0 * w1 * w1 + 2.0 * w2 * w2) + (at(d1) + at(-d1)) * (2.0 * w0 * w1) +
        (at(d2) + at(-d2)) * (2.0 * w0 * w2) + (at(2.0 * d1) + at(-2.0 * d1)) * (w1 * w1) +
        (at(2.0 * d2) + at(-2.0 * d2)) * (w2 * w2) +
        (at(d1 + d2) + at(-d1 - d2) + at(d2 - d1) + at(d1 - d2)) * (2.0 * w1 * w2);
  }
  o_first = encoded(s, ENC0);
  o_second = s;
})";

// ---- Garage/CarPaint: two-tone paint (front colour facing the eye, back colour at grazing
// angles) under a clear coat that reflects the garage through _CubeHDR (sharp) and _CubeBlurHDR. ----
const char* kMaterialVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec3 v_world;
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_normal = mat3(u_model) * a_normal;
  gl_Position = u_view_projection * world;
})";

const char* kPaintFragment = R"(#version 330 core
in vec3 v_normal;
in vec3 v_world;
uniform vec4 u_color;
uniform vec4 u_back;
uniform vec3 u_eye;
uniform vec3 u_to_sun;
uniform vec3 u_ambient;
uniform samplerCube u_sharp;
uniform samplerCube u_blur;
uniform int u_square;
out vec4 o_color;
vec3 decode(vec4 e) {
  vec3 c = e.rgb * e.a * 8.0;
  return u_square == 1 ? c * c : c;
}
void main() {
  vec3 n = normalize(v_normal);
  vec3 v = normalize(u_eye - v_world);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  vec3 base = mix(u_back.rgb, u_color.rgb, pow(facing, 0.7));
  float diffuse = max(dot(n, u_to_sun), 0.0);
  vec3 lit = base * (u_ambient + (vec3(1.0) - u_ambient) * diffuse);
  vec3 r = reflect(-v, n);
  vec3 reflection = mix(decode(texture(u_blur, r)), decode(texture(u_sharp, r)), 0.65);
  float fresnel = 0.25 + 0.75 * pow(1.0 - facing, 3.0);
  o_color = vec4(lit * (1.0 - 0.3 * fresnel) + reflection * fresnel, 1.0);
})";

// ---- Garage/SelfIllumin: the base colour lit faintly, glowing in _IllumColor by _IllumAmount. ----
const char* kGlowFragment = R"(#version 330 core
in vec3 v_normal;
in vec3 v_world;
uniform vec4 u_color;
uniform vec4 u_illum;
uniform float u_amount;
uniform vec3 u_to_sun;
out vec4 o_color;
void main() {
  float diffuse = max(dot(normalize(v_normal), u_to_sun), 0.0);
  vec3 glow = u_color.rgb * u_illum.rgb * (0.25 + 0.45 * u_amount);
  o_color = vec4(glow * (0.85 + 0.15 * diffuse), 1.0);
})";

// A copy pass's fragment shader: its switches, the shared inputs and steps, then its body.
std::string pass_source(const char* defines, const char* body) {
  return std::string("#version 330 core\n") + defines + kPassSteps + body;
}

// Uniform locations, looked up once.
struct SceneUniforms {
  GLint view_projection, to_sun, ambient;
} g_scene{};
struct ProjectionUniforms {
  GLint model, view_projection, cube, square;
} g_projection{};
struct PassUniforms {
  GLint inset, flip, tex, gamma, step, texel;
};
struct MaterialUniforms {
  GLint model, view_projection, color, back, eye, to_sun, ambient, sharp, blur, square, illum, amount;
} g_paint{}, g_glow{};

PassUniforms pass_uniforms(GLuint p) {
  auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
  return {loc("u_inset"), loc("u_flip"), loc("u_tex"), loc("u_gamma"), loc("u_step"), loc("u_texel")};
}
MaterialUniforms material_uniforms(GLuint p) {
  auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
  return {loc("u_model"), loc("u_view_projection"), loc("u_color"), loc("u_back"), loc("u_eye"), loc("u_to_sun"),
          loc("u_ambient"), loc("u_sharp"), loc("u_blur"), loc("u_square"), loc("u_illum"), loc("u_amount")};
}

// One table of pass programs and their uniforms, indexed by program id.
struct PassProgram {
  GLuint program = 0;
  PassUniforms u{};
};
PassProgram g_passes[6];
const PassUniforms& uniforms_of(GLuint program) {
  for (const PassProgram& p : g_passes)
    if (p.program == program) return p.u;
  return g_passes[0].u;
}

bool shader_is(const platform::Material* m, std::string_view name) {
  return m && m->shader() && m->shader()->name() == name;
}

// Whether p lies inside the unit box that `box` (an affine model matrix) places.
bool contains(const Mat4& box, platform::Vec3 p) {
  const float* m = box.m;  // by columns
  const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (std::fabs(det) < 1e-12f) return false;
  const float x = p.x - m[12], y = p.y - m[13], z = p.z - m[14];
  // The box's own coordinates of p, by the inverse of the 3x3 part (its adjugate over det).
  const float lx = ((e * i - f * h) * x - (b * i - c * h) * y + (b * f - c * e) * z) / det;
  const float ly = (-(d * i - f * g) * x + (a * i - c * g) * y - (a * f - c * d) * z) / det;
  const float lz = ((d * h - e * g) * x - (a * h - b * g) * y + (a * e - b * d) * z) / det;
  constexpr float kInside = 0.5f - 1e-4f;  // on a face (or within rounding of one) counts as outside
  return std::fabs(lx) < kInside && std::fabs(ly) < kInside && std::fabs(lz) < kInside;
}

bool complete(GLuint fbo) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

CubemapGl::~CubemapGl() {
  for (Surface& s : surfaces_) free_surface(s);
  for (Surface& s : scratch_) free_surface(s);
  for (MeshBuffers& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  const GLuint buffers[] = {box_vbo_, quad_vbo_, scene_box_vbo_, instance_vbo_};
  glDeleteBuffers(4, buffers);
  const GLuint arrays[] = {box_vao_, quad_vao_, scene_vao_};
  glDeleteVertexArrays(3, arrays);
  glDeleteTextures(1, &black_cube_);
  for (GLuint p : {scene_program_, projection_program_, copy_program_, encode_program_, blur_program_, shadow_program_,
                   smooth_program_, paint_program_, glow_program_})
    glDeleteProgram(p);
  for (const FusedProgram& f : face_programs_) glDeleteProgram(f.program);
  for (const FusedProgram& f : fold_programs_) glDeleteProgram(f.program);
  for (PairFbo& f : pairs_)
    if (f.fbo) glDeleteFramebuffers(1, &f.fbo);
}

bool CubemapGl::init(std::string& error) {
  struct Build {
    GLuint* program;
    const char *vertex, *fragment;
  };
  const Build builds[] = {{&scene_program_, kSceneVertex, kSceneFragment},
                          {&projection_program_, kProjectionVertex, kProjectionFragment},
                          {&paint_program_, kMaterialVertex, kPaintFragment},
                          {&glow_program_, kMaterialVertex, kGlowFragment}};
  for (const Build& b : builds) {
    *b.program = build_program(b.vertex, b.fragment, error);
    if (!*b.program) return false;
  }
  for (const Build& b : {Build{&copy_program_, kPassVertex, kCopyFragment},
                         Build{&blur_program_, kPassVertex, kBlurFragment},
                         Build{&encode_program_, kPassVertex, kEncodeFragment},
                         Build{&shadow_program_, kPassVertex, kShadowFragment},
                         Build{&smooth_program_, kPassVertex, kSmoothFragment}}) {
    *b.program = build_program(b.vertex, pass_source("", b.fragment).c_str(), error);
    if (!*b.program) return false;
  }
  auto sloc = [this](const char* n) { return glGetUniformLocation(scene_program_, n); };
  g_scene = {sloc("u_view_projection"), sloc("u_to_sun"), sloc("u_ambient")};
  auto ploc = [this](const char* n) { return glGetUniformLocation(projection_program_, n); };
  g_projection = {ploc("u_model"), ploc("u_view_projection"), ploc("u_cube"), ploc("u_square")};
  const GLuint passes[] = {copy_program_, encode_program_, blur_program_, shadow_program_, smooth_program_};
  for (std::size_t i = 0; i < std::size(passes); ++i) g_passes[i] = {passes[i], pass_uniforms(passes[i])};
  g_paint = material_uniforms(paint_program_);
  g_glow = material_uniforms(glow_program_);

  box_vao_ = make_unit_box(box_vbo_);
  // The scene passes draw a face's boxes in one instanced draw: per-box state comes from a buffer.
  scene_vao_ = make_unit_box(scene_box_vbo_);
  glGenBuffers(1, &instance_vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(2 + i);
    glVertexAttribPointer(2 + i, i == 5 ? 3 : 4, GL_FLOAT, GL_FALSE, sizeof(BoxInstance),
                          reinterpret_cast<void*>(i * 4 * sizeof(float)));
    glVertexAttribDivisor(2 + i, 1);
  }
  glBindVertexArray(0);
  for (Batch& b : batches_) {
    b.commands.reserve(kBatchCommands);
    b.boxes.reserve(kBatchBoxes);
    b.projections.reserve(kBatchProjections);
  }
  scene_boxes_.reserve(kBatchBoxes);
  scene_projections_.reserve(kBatchProjections);
  scene_meshes_.reserve(kBatchProjections);

  const float quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenVertexArrays(1, &quad_vao_);
  glBindVertexArray(quad_vao_);
  glGenBuffers(1, &quad_vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);

  // What a material samples for a cube that is not there (the blank image while disabled).
  const unsigned char black[4] = {0, 0, 0, 0};
  glGenTextures(1, &black_cube_);
  glBindTexture(GL_TEXTURE_CUBE_MAP, black_cube_);
  for (int f = 0; f < 6; ++f)
    glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, black);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

  surfaces_.reserve(kMaxSurfaces);
  scratch_.reserve(4);
  meshes_.reserve(kMaxMeshes);

  // Half-float colour targets: asked of the driver, not assumed.
  Surface probe;
  make_surface(probe, nullptr, 4, 4, 0, false, GL_RGBA16F);
  half_float_ = probe.color && complete(probe.fbo[0]);
  free_surface(probe);
  restore_state();
  return glGetError() == GL_NO_ERROR || (error = "GL error while setting up the reflection passes", false);
}

RenderDeviceCaps CubemapGl::device_caps() const {
  RenderDeviceCaps caps;
  caps.shader_level = 40;  // OpenGL 3.3 core: shader model 4
  caps.render_textures = true;
  caps.half_float_textures = half_float_;
  return caps;
}

// ---- Targets ----

void CubemapGl::make_surface(Surface& s, const platform::RenderTexture* key, int w, int h, int depth_bits, bool cube,
                             GLenum internal) {
  s = {};
  s.key = key;
  s.width = w;
  s.height = h;
  s.depth_bits = depth_bits;
  s.cube = cube;
  s.internal = internal;
  s.gen = ++next_gen_;
  s.last_used = frame_;
  const GLenum type = internal == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
  glGenTextures(1, &s.color);
  const GLenum bind_target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  glBindTexture(bind_target, s.color);
  if (cube) {
    for (int f = 0; f < 6; ++f)
      glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, static_cast<GLint>(internal), w, h, 0,
                   GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, GL_RGBA, type, nullptr);
  }
  glTexParameteri(bind_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(bind_target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(bind_target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(bind_target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(bind_target, 0);
  if (depth_bits > 0) {
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depth_bits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h);
  }
  const int faces = cube ? 6 : 1;
  glGenFramebuffers(faces, s.fbo);
  for (int f = 0; f < faces; ++f) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo[f]);
    const GLenum attach_target = cube ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f) : GL_TEXTURE_2D;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, attach_target, s.color, 0);
    if (s.depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    // A new target starts black, as a camera that clears nothing would find it.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | (s.depth ? GL_DEPTH_BUFFER_BIT : 0));
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CubemapGl::free_surface(Surface& s) {
  // A pass pairing this texture with another must not outlive it (GL reuses the name).
  for (PairFbo& f : pairs_)
    if (f.fbo && (f.a == s.color || f.b == s.color)) {
      glDeleteFramebuffers(1, &f.fbo);
      f = {};
    }
  const int faces = s.cube ? 6 : 1;
  if (s.fbo[0]) glDeleteFramebuffers(faces, s.fbo);
  if (s.color) glDeleteTextures(1, &s.color);
  if (s.depth) glDeleteRenderbuffers(1, &s.depth);
  s = {};
}

int CubemapGl::surface(const platform::RenderTexture& t) {
  GLenum internal = GL_RGBA8;
  if (t.format() == platform::RenderTextureFormat::RGBAHalf && half_float_) internal = GL_RGBA16F;
  const bool cube = t.is_cube();
  for (std::size_t i = 0; i < surfaces_.size(); ++i) {
    Surface& s = surfaces_[i];
    if (s.key != &t) continue;
    s.last_used = frame_;
    if (s.width == t.width() && s.height == t.height() && s.cube == cube && s.internal == internal &&
        s.depth_bits == t.depth_bits())
      return static_cast<int>(i);
    // Another texture now lives where this one did: its own target, then. What was asked of
    // the old one is drawn first.
    flush();
    catch_up();
    make_surface(s, &t, t.width(), t.height(), t.depth_bits(), cube, internal);
    return static_cast<int>(i);
  }
  std::size_t slot = surfaces_.size();
  if (slot == kMaxSurfaces) {
    // Full (a probe switched off and on makes new textures each time): the target used longest
    // ago goes, unless it is in use this frame.
    slot = 0;
    for (std::size_t i = 1; i < surfaces_.size(); ++i)
      if (surfaces_[i].last_used < surfaces_[slot].last_used) slot = i;
    if (surfaces_[slot].last_used >= frame_) return -1;
    flush();
    catch_up();
    if (current_.surface == static_cast<int>(slot)) current_ = {};
    if (capture_.surface == static_cast<int>(slot)) capture_ = {};
    if (held_.surface == static_cast<int>(slot)) held_ = {};
    before_write(surfaces_[slot], true);
    free_surface(surfaces_[slot]);
  } else {
    surfaces_.emplace_back();
  }
  make_surface(surfaces_[slot], &t, t.width(), t.height(), t.depth_bits(), cube, internal);
  return static_cast<int>(slot);
}

CubemapGl::Surface* CubemapGl::find_mutable(const void* key) {
  const int i = find_index(key);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

void CubemapGl::note_read(Surface& s, float inset) {
  s.read_inset = s.read_inset < 0 ? inset : std::min(s.read_inset, inset);
}

bool CubemapGl::scissor_to_read_part(const Surface& s, float grow_x, float grow_y) {
  if (s.read_inset <= 0 || s.cube) return false;
  const float inset_x = s.read_inset - grow_x, inset_y = s.read_inset - grow_y;
  if (inset_x <= 0 && inset_y <= 0) return false;
  const int x = static_cast<int>(std::max(0.0f, inset_x) * static_cast<float>(s.width));
  const int y = static_cast<int>(std::max(0.0f, inset_y) * static_cast<float>(s.height));
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, std::max(1, s.width - 2 * x), std::max(1, s.height - 2 * y));
  return true;
}

const CubemapGl::Surface* CubemapGl::find(const void* key) const {
  const int i = find_index(key);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

CubemapGl::Surface& CubemapGl::scratch_like(const Surface& s) {
  for (Surface& x : scratch_)
    if (x.width == s.width && x.height == s.height && x.internal == s.internal && x.depth_bits == s.depth_bits)
      return x;
  if (scratch_.size() == scratch_.capacity()) {
    free_surface(scratch_.front());
    scratch_.erase(scratch_.begin());
  }
  scratch_.emplace_back();
  make_surface(scratch_.back(), nullptr, s.width, s.height, s.depth_bits, false, s.internal);
  return scratch_.back();
}

void CubemapGl::end_frame(long frame) {
  flush();
  frame_ = frame;
  // Targets idle for a while belong to textures that are gone; cubes still shown stay in use.
  // Freeing one moves the others: the kept batches must not be needed again after that.
  const auto idle = [this](const auto& x) { return frame_ - x.last_used > kIdleFrames; };
  if (std::any_of(surfaces_.begin(), surfaces_.end(), idle) || std::any_of(meshes_.begin(), meshes_.end(), idle)) {
    catch_up();
    settled_from_ = count_;  // no repeat is seen across the change
  }
  for (std::size_t i = 0; i < surfaces_.size();) {
    if (frame_ - surfaces_[i].last_used > kIdleFrames) {
      free_surface(surfaces_[i]);
      surfaces_.erase(surfaces_.begin() + static_cast<std::ptrdiff_t>(i));
      if (current_.surface == static_cast<int>(i)) current_ = {};
    } else {
      ++i;
    }
  }
  for (std::size_t i = 0; i < meshes_.size();) {
    if (frame_ - meshes_[i].last_used > kIdleFrames) {
      MeshBuffers& m = meshes_[i];
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
      meshes_.erase(meshes_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  current_ = capture_ = {};
}

void CubemapGl::bind(const Target& t) {
  const Surface& s = surfaces_[static_cast<std::size_t>(t.surface)];
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo[t.face < 0 ? 0 : t.face]);
  glViewport(0, 0, s.width, s.height);
}

// The window's passes bind their own framebuffer; going back to the window's between passes would
// make the software driver flush the window each time.
void CubemapGl::restore_state() {
  glUseProgram(0);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
}

// ---- Camera renders ----

void CubemapGl::capture_camera(const platform::Camera& camera, Command& c) {
  c.clear = camera.clear_flags == platform::CameraClear::Nothing ? kClearNothing
            : camera.clear_flags == platform::CameraClear::Depth ? kClearDepth
                                                                  : kClearAll;
  const platform::Color& bg = camera.background;
  c.background[0] = bg.r, c.background[1] = bg.g, c.background[2] = bg.b, c.background[3] = bg.a;
}

void CubemapGl::camera_render(const platform::Camera& camera) {
  capture_ = {};
  if (!camera.target_texture) return;  // the window's own passes draw the screen cameras
  const int index = surface(*camera.target_texture);
  if (index < 0) return;
  // What the camera sees, gathered before anything goes into the batch: a mesh made anew for it
  // first draws what is kept (which may still need the old one).
  scene_boxes_.clear();
  scene_projections_.clear();
  scene_meshes_.clear();
  scene_eye_ = camera.transform().position();
  scene_eye_is_point_ = !camera.orthographic;
  if (Engine::has_current()) {
    for (const auto& scene : Engine::current().world().scenes())
      for (const platform::GameObject* root : scene->roots)
        if (root->active_in_hierarchy() && !root->destroyed()) capture_scene(*root, Mat4{}, camera);
  }
  const bool remakes = std::any_of(scene_meshes_.begin(), scene_meshes_.end(), [this](const platform::Mesh* m) {
    const MeshBuffers* b = find_buffers(*m);
    return !b || b->revision != m->revision();
  });
  if (remakes) {
    flush();
    catch_up();
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < scene_projections_.size(); ++i) {
    const MeshBuffers* buffer = buffers(*scene_meshes_[i]);
    if (!buffer) continue;
    ProjectionDraw& p = scene_projections_[kept++];
    p = scene_projections_[i];
    p.mesh = static_cast<std::int32_t>(buffer - meshes_.data());
    p.mesh_gen = buffer->gen;
  }
  scene_projections_.resize(kept);
  if (batch().boxes.size() + scene_boxes_.size() > kBatchBoxes ||
      batch().projections.size() + kept > kBatchProjections)
    flush();

  const Surface& s = surfaces_[static_cast<std::size_t>(index)];
  Command& c = add_command(Command::kScene);
  c.target = index;
  c.target_gen = s.gen;
  capture_camera(camera, c);
  const platform::Transform& t = camera.transform();
  const float aspect = camera.aspect > 0 ? camera.aspect : static_cast<float>(s.width) / static_cast<float>(s.height);
  const Mat4 view = Mat4::view(t.position(), t.rotation());
  const Mat4 projection = camera.orthographic
                              ? Mat4::ortho(-camera.orthographic_size * aspect, camera.orthographic_size * aspect,
                                            -camera.orthographic_size, camera.orthographic_size,
                                            camera.near_clip_plane, camera.far_clip_plane)
                              : Mat4::perspective(camera.field_of_view, aspect, camera.near_clip_plane,
                                                  camera.far_clip_plane);
  const Mat4 vp = projection * view;
  std::copy(std::begin(vp.m), std::end(vp.m), c.view_projection);
  Batch& b = batch();
  c.first_box = static_cast<std::uint32_t>(b.boxes.size());
  c.boxes = static_cast<std::uint32_t>(scene_boxes_.size());
  c.first_projection = static_cast<std::uint32_t>(b.projections.size());
  c.projections = static_cast<std::uint32_t>(kept);
  b.boxes.insert(b.boxes.end(), scene_boxes_.begin(), scene_boxes_.end());
  b.projections.insert(b.projections.end(), scene_projections_.begin(), scene_projections_.end());
  capture_ = {index, -1};
}

void CubemapGl::cube_face(const platform::Camera& camera, platform::RenderTexture& cube, int face) {
  capture_ = {};
  if (face < 0 || face > 5) return;
  const int index = surface(cube);
  if (index < 0) return;
  Command& c = add_command(Command::kCubeFace);
  c.target = index;
  c.target_gen = surfaces_[static_cast<std::size_t>(index)].gen;
  c.face = face;
  capture_camera(camera, c);
  capture_ = {index, face};
}

void CubemapGl::capture_scene(const platform::GameObject& o, const Mat4& parent, const platform::Camera& camera) {
  if (o.get_component<platform::RectTransform>()) return;  // widgets: no meshes under them
  const platform::Transform& t = o.transform();
  const Mat4 world = parent * Mat4::trs(t.local_position(), t.local_rotation(), t.local_scale());
  if (camera.culls_in(o.layer())) {
    for (const auto& component : o.components()) {
      const auto* mesh = dynamic_cast<const platform::MeshRenderer*>(component.get());
      if (!mesh || !mesh->is_active_and_enabled()) continue;
      const platform::Material* material = mesh->shared_material();
      if (shader_is(material, "Hidden/CubemapProjection")) {
        if (!mesh->mesh_data) continue;
        const platform::TextureRef cube = material->get_texture("_CubeStatic");
        const int cube_index = cube.render && cube.render->is_cube() ? find_index(cube.render.get()) : -1;
        ProjectionDraw& p = scene_projections_.emplace_back();
        std::memset(&p, 0, sizeof p);
        std::copy(std::begin(world.m), std::end(world.m), p.model);
        p.cube = cube_index;
        p.cube_gen = cube_index >= 0 ? surfaces_[static_cast<std::size_t>(cube_index)].gen : 0;
        p.square = decode_squares_ ? 1 : 0;
        p.boxes_before = static_cast<std::uint32_t>(scene_boxes_.size());
        scene_meshes_.push_back(mesh->mesh_data.get());
        continue;
      }
      // Everything else as the window draws it: a lit box in its material's colour; glowing
      // materials glow (brighter than white here, which the encoded cube keeps).
      platform::Color color = material && material->has_property("_Color") ? material->color() : mesh->color;
      platform::Vec3 emission{};
      if (shader_is(material, "Garage/SelfIllumin")) {
        const platform::Color g = material->get_color("_IllumColor");
        const float amount = material->get_float("_IllumAmount");
        emission = {g.r * amount, g.g * amount, g.b * amount};
        color = {color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, color.a};
      }
      // An eye inside a box sees only the backs of its faces, which are not drawn: the probe inside
      // the vehicle's body does not see it, nor its paint fading.
      if (scene_eye_is_point_ && contains(world, scene_eye_)) continue;
      BoxInstance& box = scene_boxes_.emplace_back();
      std::copy(std::begin(world.m), std::end(world.m), box.model);
      box.color[0] = color.r;
      box.color[1] = color.g;
      box.color[2] = color.b;
      box.color[3] = color.a;
      box.emission[0] = emission.x;
      box.emission[1] = emission.y;
      box.emission[2] = emission.z;
      box.emission[3] = 0;
    }
  }
  for (std::size_t i = 0; i < t.child_count(); ++i) {
    const platform::GameObject& child = t.child(i)->game_object();
    if (child.active_in_hierarchy() && !child.destroyed()) capture_scene(child, world, camera);
  }
}

void CubemapGl::run_scene(const Command& c, const Batch& b) {
  flush_held();  // what the camera sees may show the cubes
  Surface& s = surfaces_[static_cast<std::size_t>(c.target)];
  before_write(s, c.clear == kClearAll);
  current_ = {c.target, -1};
  bind(current_);
  scissor_to_read_part(s, kReadMargin, kReadMargin);
  if (c.clear != kClearNothing) {
    glClearColor(c.background[0], c.background[1], c.background[2], c.background[3]);
    glDepthMask(GL_TRUE);
    glClear(c.clear == kClearDepth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (s.depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_BLEND);
  // Faces turned away are not drawn: a probe inside the vehicle sees out through its body.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view's mirror in Z turns outward faces clockwise on screen
  Mat4 vp;
  std::copy(std::begin(c.view_projection), std::end(c.view_projection), vp.m);
  // In the order they were met: a target without depth keeps it.
  std::uint32_t next = c.first_box;
  for (std::uint32_t i = c.first_projection; i < c.first_projection + c.projections; ++i) {
    const ProjectionDraw& p = b.projections[i];
    draw_boxes(b, next, c.first_box + p.boxes_before, vp);
    next = c.first_box + p.boxes_before;
    if (p.mesh < 0 || static_cast<std::size_t>(p.mesh) >= meshes_.size() ||
        meshes_[static_cast<std::size_t>(p.mesh)].gen != p.mesh_gen)
      continue;
    const MeshBuffers& mesh = meshes_[static_cast<std::size_t>(p.mesh)];
    glUseProgram(projection_program_);
    glUniformMatrix4fv(g_projection.model, 1, GL_FALSE, p.model);
    glUniformMatrix4fv(g_projection.view_projection, 1, GL_FALSE, vp.m);
    glUniform1i(g_projection.square, p.square);
    glUniform1i(g_projection.cube, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP,
                  valid(p.cube, p.cube_gen) ? surfaces_[static_cast<std::size_t>(p.cube)].color : black_cube_);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  }
  draw_boxes(b, next, c.first_box + c.boxes, vp);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  restore_state();
}

void CubemapGl::draw_boxes(const Batch& b, std::uint32_t from, std::uint32_t to, const Mat4& vp) {
  if (from >= to) return;
  glUseProgram(scene_program_);
  glUniformMatrix4fv(g_scene.view_projection, 1, GL_FALSE, vp.m);
  const platform::Vec3 sun = platform::normalized(kToSun);
  glUniform3f(g_scene.to_sun, sun.x, sun.y, sun.z);
  glUniform3f(g_scene.ambient, kAmbient.x, kAmbient.y, kAmbient.z);
  glBindVertexArray(scene_vao_);
  for (std::uint32_t first = from; first < to; first += kMaxBoxesPerDraw) {
    const auto n = std::min<std::uint32_t>(to - first, kMaxBoxesPerDraw);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // A new store each time: the software GL may still be drawing from the last one, and writing
    // into that would wait for it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(BoxInstance)), b.boxes.data() + first,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<GLsizei>(n));
  }
}

const CubemapGl::MeshBuffers* CubemapGl::find_buffers(const platform::Mesh& mesh) const {
  for (const MeshBuffers& m : meshes_)
    if (m.key == &mesh) return &m;
  return nullptr;
}

CubemapGl::MeshBuffers* CubemapGl::buffers(const platform::Mesh& mesh) {
  MeshBuffers* b = const_cast<MeshBuffers*>(find_buffers(mesh));
  if (b && b->revision == mesh.revision()) {
    b->last_used = frame_;
    return b;
  }
  if (!b) {
    if (meshes_.size() == kMaxMeshes) return nullptr;
    meshes_.emplace_back();
    b = &meshes_.back();
    glGenVertexArrays(1, &b->vao);
    glGenBuffers(1, &b->vbo);
    glGenBuffers(1, &b->ebo);
  }
  b->key = &mesh;
  b->revision = mesh.revision();
  b->gen = ++next_gen_;
  b->last_used = frame_;
  // Made once per mesh (and again only when it changes): position and normal interleaved.
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  std::vector<float> data;
  data.reserve(v.size() * 6);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const platform::Vec3 normal = i < n.size() ? n[i] : platform::Vec3{0, 1, 0};
    data.insert(data.end(), {v[i].x, v[i].y, v[i].z, normal.x, normal.y, normal.z});
  }
  std::vector<GLuint> indices(mesh.triangles().begin(), mesh.triangles().end());
  glBindVertexArray(b->vao);
  glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  b->count = static_cast<GLsizei>(indices.size());
  glBindVertexArray(0);
  return b;
}

// ---- Copies and quads ----

void CubemapGl::full_target_pass(GLuint program, GLuint texture, float inset, bool flip) {
  const PassUniforms& u = uniforms_of(program);
  glUseProgram(program);
  glUniform1f(u.inset, inset);
  glUniform1i(u.flip, flip ? 1 : 0);
  glUniform1i(u.tex, 0);
  draw_quad_from(texture);
}

void CubemapGl::draw_quad_from(GLuint texture) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(quad_vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- Deferred copies ----
// The game asks for a face as about a dozen dependent copies; on the software GL each costs a
// flush and a pass over its pixels. In-place smoothing and darkening wait for the pass that reads
// the image, encodes wait for the quad that shows them, and the two quads of a face from one image
// go out as one pass into both cubes. In-place blurs wait too: the rounds along one axis run as
// one wider pass, the last one writing its encoding alongside. What is drawn is the same.

GLuint CubemapGl::pair_fbo(GLuint a, GLuint b, int face) {
  for (const PairFbo& f : pairs_)
    if (f.fbo && f.a == a && f.b == b && f.face == face) return f.fbo;
  PairFbo& f = pairs_[next_pair_];
  next_pair_ = (next_pair_ + 1) % std::size(pairs_);
  if (!f.fbo) glGenFramebuffers(1, &f.fbo);
  f.a = a;
  f.b = b;
  f.face = face;
  glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
  const GLenum target = face >= 0 ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, a, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, target, b, 0);
  const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, buffers);
  return f.fbo;
}

const CubemapGl::FusedProgram* CubemapGl::fused(FusedProgram& slot, const char* fragment, const char* defines) {
  if (slot.program || slot.failed) return slot.program ? &slot : nullptr;
  const std::string source = pass_source(defines, fragment);
  std::string error;
  slot.program = build_program(kPassVertex, source.c_str(), error);
  if (!slot.program) {
    slot.failed = true;
    std::fprintf(stderr, "reflection pass did not build (%s): %s\n", defines, error.c_str());
    return nullptr;
  }
  slot.flip = glGetUniformLocation(slot.program, "u_flip");
  slot.step = glGetUniformLocation(slot.program, "u_step");
  glUseProgram(slot.program);
  glUniform1f(glGetUniformLocation(slot.program, "u_inset"), 0.0f);
  glUniform1i(glGetUniformLocation(slot.program, "u_tex"), 0);
  return &slot;
}

const CubemapGl::FusedProgram* CubemapGl::face_program(bool smooth, bool shadow, int enc0, int enc1) {
  const int index = ((smooth ? 1 : 0) * 2 + (shadow ? 1 : 0)) * 9 + (enc0 + 1) * 3 + (enc1 + 1);
  char defines[96];
  std::snprintf(defines, sizeof defines, "#define SMOOTH %d\n#define SHADOW %d\n#define ENC0 %d\n#define ENC1 %d\n",
                smooth ? 1 : 0, shadow ? 1 : 0, enc0, enc1);
  return fused(face_programs_[index], kFaceFragment, defines);
}

const CubemapGl::FusedProgram* CubemapGl::fold_program(int rounds, int enc0) {
  char defines[64];
  std::snprintf(defines, sizeof defines, "#define ROUNDS %d\n#define ENC0 %d\n", rounds, enc0);
  return fused(fold_programs_[(rounds - 1) * 3 + (enc0 + 1)], kFoldFragment, defines);
}

void CubemapGl::face_pass(const Pending& p, GLuint raw_texture, bool flip, int enc0, int enc1) {
  const FusedProgram* f = face_program(p.smooth, p.shadow, enc0, enc1);
  if (!f) return;
  glUseProgram(f->program);
  glUniform1i(f->flip, flip ? 1 : 0);
  draw_quad_from(raw_texture);
}

// s's texture is about to change: what still reads it runs first. An image already shown by a
// later pass is not kept (nothing reads those intermediates again before they are copied anew).
void CubemapGl::before_write(Surface& s, bool overwrites_all) {
  for (Surface& d : surfaces_) {
    if (&d == &s || d.pending.raw != s.key) continue;
    if (d.pending.consumed) d.pending = {};
    else settle(d);
  }
  if (overwrites_all) {
    s.pending = {};
    s.blur_across = s.blur_down = 0;
  } else {
    settle(s);
  }
}

float CubemapGl::blur_reach(const Surface& s, int rounds) {
  return static_cast<float>(rounds) * kBlurTapReach * s.blur_step + 1.0f / static_cast<float>(s.width);
}

void CubemapGl::blur_pass(Surface& s, bool across, int rounds, Surface* encode_into, int encode, float grow_x,
                          float grow_y) {
  for (Surface& d : surfaces_)
    if (&d != &s && d.pending.raw == s.key) settle(d);
  if (encode_into) before_write(*encode_into, true);
  Surface& out = scratch_like(s);
  glBindFramebuffer(GL_FRAMEBUFFER, encode_into ? pair_fbo(encode_into->color, out.color, -1) : out.fbo[0]);
  glViewport(0, 0, out.width, out.height);
  scissor_to_read_part(s, grow_x, grow_y);
  if (const FusedProgram* f = fold_program(rounds, encode_into ? encode : -1)) {
    glUseProgram(f->program);
    glUniform1i(f->flip, 0);
    glUniform2f(f->step, across ? s.blur_step : 0.0f, across ? 0.0f : s.blur_step);
    draw_quad_from(s.color);
  }
  glDisable(GL_SCISSOR_TEST);
  std::swap(out.color, s.color);
  std::swap(out.depth, s.depth);
  std::swap(out.fbo[0], s.fbo[0]);
}

void CubemapGl::settle(Surface& s) {
  if (s.blur_across > 0 || s.blur_down > 0) {
    const int across = s.blur_across, down = s.blur_down;
    s.blur_across = s.blur_down = 0;
    if (across > 0) blur_pass(s, true, across, nullptr, -1, 0.0f, blur_reach(s, down));
    if (down > 0) blur_pass(s, false, down, nullptr, -1, 0.0f, 0.0f);
  }
  if (!s.pending.raw) return;
  const Pending p = s.pending;
  s.pending = {};
  Surface* raw = find_mutable(p.raw);
  if (!raw) return;
  for (Surface& d : surfaces_)
    if (&d != &s && d.pending.raw == s.key) settle(d);
  if (raw == &s) {
    Surface& out = scratch_like(s);
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo[0]);
    glViewport(0, 0, out.width, out.height);
    scissor_to_read_part(s, kReadMargin, kReadMargin);
    face_pass(p, s.color, false, p.encode, -1);
    std::swap(out.color, s.color);
    std::swap(out.depth, s.depth);
    std::swap(out.fbo[0], s.fbo[0]);
  } else {
    // raw's texture is still the image p starts from: anything changing it settles s first.
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo[0]);
    glViewport(0, 0, s.width, s.height);
    scissor_to_read_part(s, kReadMargin, kReadMargin);
    face_pass(p, raw->color, false, p.encode, -1);
  }
  glDisable(GL_SCISSOR_TEST);
  restore_state();
}

void CubemapGl::flush_held() {
  if (held_.surface < 0) return;
  const HeldQuad h = held_;
  held_ = {};
  const Surface* raw = find(h.source.raw);
  if (!raw || h.surface >= static_cast<int>(surfaces_.size())) return;
  const Surface& dst = surfaces_[static_cast<std::size_t>(h.surface)];
  glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo[h.face]);
  glViewport(0, 0, dst.width, dst.height);
  face_pass(h.source, raw->color, true, h.source.encode, -1);
  restore_state();
}

void CubemapGl::blit(const platform::TextureRef& source, platform::RenderTexture* target,
                     const platform::Material* material, int pass) {
  capture_ = {};
  if (!target || !source.render || source.render->is_cube() || target->is_cube()) return;
  const int src_index = surface(*source.render);
  const int dst_index = surface(*target);
  if (src_index < 0 || dst_index < 0) return;
  GLuint program = copy_program_;
  if (shader_is(material, "Hidden/CubemapEncode")) program = encode_program_;
  else if (shader_is(material, "Hidden/CubemapBlur")) program = blur_program_;
  else if (shader_is(material, "Hidden/CubemapShadow")) program = shadow_program_;
  else if (shader_is(material, "Hidden/CubemapSmooth")) program = smooth_program_;
  if (program == encode_program_) decode_squares_ = pass == 0;
  Command& c = add_command(Command::kBlit);
  c.source = src_index;
  c.source_gen = surfaces_[static_cast<std::size_t>(src_index)].gen;
  c.target = dst_index;
  c.target_gen = surfaces_[static_cast<std::size_t>(dst_index)].gen;
  c.program = program;
  c.pass = pass;
  c.step = program == blur_program_ ? material->get_float("blurSize") : 0.0f;
}

void CubemapGl::run_blit(const Command& c) {
  const int src_index = c.source, dst_index = c.target, pass = c.pass;
  const GLuint program = c.program;
  Surface& src = surfaces_[static_cast<std::size_t>(src_index)];
  Surface& dst = surfaces_[static_cast<std::size_t>(dst_index)];
  const bool in_place = src_index == dst_index;
  if (!in_place && dst.read_inset >= 0) note_read(src, dst.read_inset);
  current_ = {};

  // Held back where the next pass can take it along.
  const bool self_raw = src.pending.raw == src.key;
  const bool blurring = src.blur_across > 0 || src.blur_down > 0;
  const bool smoothing = program == smooth_program_;
  if (in_place && (smoothing || program == shadow_program_) && !blurring &&
      (!src.pending.raw || (self_raw && src.pending.encode < 0 && !src.pending.shadow &&
                            !(smoothing && src.pending.smooth)))) {
    if (!src.pending.raw) src.pending = {src.key};
    src.pending.consumed = false;
    (smoothing ? src.pending.smooth : src.pending.shadow) = true;
    return;
  }
  if (in_place && program == blur_program_ && !src.pending.raw) {
    const float step = c.step;
    int& rounds = pass == 0 ? src.blur_across : src.blur_down;
    if (blurring && src.blur_step != step) settle(src);
    // Across and down commute, so their rounds gather; two rounds of one is one wider pass.
    if (rounds == 2) {
      const int across = pass == 0 ? 2 : 0, down = pass == 0 ? 0 : 2;
      // Rounds still to come may go either way: the full margin.
      if (across) blur_pass(src, true, 2, nullptr, -1, kReadMargin, kReadMargin);
      if (down) blur_pass(src, false, 2, nullptr, -1, kReadMargin, kReadMargin);
      rounds = 0;
    }
    src.blur_step = step;
    ++rounds;
    return;
  }
  if (!in_place && program == encode_program_ && same_size(src, dst) && !blurring &&
      (!src.pending.raw || (self_raw && src.pending.encode < 0))) {
    // The held quad reads the raw image, which this leaves as it is.
    before_write(dst, true);
    dst.pending = src.pending.raw ? src.pending : Pending{src.key};
    dst.pending.encode = pass == 0 ? 0 : 1;
    dst.pending.consumed = false;
    return;
  }
  if (!in_place && program == encode_program_ && same_size(src, dst) && blurring && !src.pending.raw) {
    // The last axis's rounds write the encoding alongside the blurred image.
    flush_held();
    const int across = src.blur_across, down = src.blur_down;
    src.blur_across = src.blur_down = 0;
    if (down > 0) {
      if (across > 0) blur_pass(src, true, across, nullptr, -1, 0.0f, blur_reach(src, down));
      blur_pass(src, false, down, &dst, pass == 0 ? 0 : 1, 0.0f, 0.0f);
    } else {
      blur_pass(src, true, across, &dst, pass == 0 ? 0 : 1, 0.0f, 0.0f);
    }
    restore_state();
    return;
  }

  // Anything else as asked: what is pending on the source first.
  flush_held();
  settle(src);
  before_write(dst, false);
  const PassUniforms& u = uniforms_of(program);
  glUseProgram(program);
  if (program == encode_program_) {
    glUniform1i(u.gamma, pass == 0 ? 1 : 0);
  } else if (program == blur_program_) {
    const float step = c.step;
    glUniform2f(u.step, pass == 0 ? step : 0.0f, pass == 0 ? 0.0f : step);
  }
  // GL cannot sample the texture it draws into: onto itself goes through a scratch target of the
  // same kind, which then changes places with the target (texture, depth and framebuffer).
  Surface& out = in_place ? scratch_like(dst) : dst;
  glBindFramebuffer(GL_FRAMEBUFFER, out.fbo[0]);
  glViewport(0, 0, out.width, out.height);
  scissor_to_read_part(dst, kReadMargin, kReadMargin);
  full_target_pass(program, src.color, 0.0f, false);
  glDisable(GL_SCISSOR_TEST);
  if (in_place) {
    std::swap(out.color, dst.color);
    std::swap(out.depth, dst.depth);
    std::swap(out.fbo[0], dst.fbo[0]);
  }
  restore_state();
}

void CubemapGl::quad(const platform::Material& material, int pass, float inset) {
  if (capture_.surface < 0) return;
  const platform::TextureRef tex = material.get_texture("_MainTex");
  const int src = tex.render && !tex.render->is_cube() ? find_index(tex.render.get()) : -1;
  if (src < 0) return;
  Command& c = add_command(Command::kQuad);
  c.target = capture_.surface;
  c.target_gen = surfaces_[static_cast<std::size_t>(capture_.surface)].gen;
  c.face = capture_.face;
  c.source = src;
  c.source_gen = surfaces_[static_cast<std::size_t>(src)].gen;
  c.pass = pass;  // both quad passes sample the same way; the blur quad's inset comes in `inset`
  c.inset = inset;
}

void CubemapGl::run_quad(const Command& c) {
  if (current_.surface < 0) return;
  Surface* src = &surfaces_[static_cast<std::size_t>(c.source)];
  const float inset = c.inset;
  // The margin keeps the middle exact through the passes before (blur taps reach in from outside).
  note_read(*src, std::max(0.0f, inset - 1.0f / static_cast<float>(src->width)));  // filtered: a texel more
  const Surface& dst = surfaces_[static_cast<std::size_t>(current_.surface)];
  const Surface* raw = src->pending.raw ? find(src->pending.raw) : nullptr;
  if (raw && inset == 0.0f && current_.face >= 0 && same_size(*raw, *src) && same_size(*src, dst) &&
      src->blur_across == 0 && src->blur_down == 0 && raw->blur_across == 0 && raw->blur_down == 0) {
    src->pending.consumed = true;
    const Pending& p = src->pending;
    if (held_.surface >= 0 && held_.face == current_.face && held_.surface != current_.surface &&
        held_.source.raw == p.raw && held_.source.smooth == p.smooth && held_.source.shadow == p.shadow &&
        same_size(surfaces_[static_cast<std::size_t>(held_.surface)], dst)) {
      const Surface& first = surfaces_[static_cast<std::size_t>(held_.surface)];
      glBindFramebuffer(GL_FRAMEBUFFER, pair_fbo(first.color, dst.color, current_.face));
      glViewport(0, 0, dst.width, dst.height);
      face_pass(p, raw->color, true, held_.source.encode, p.encode);
      held_ = {};
      restore_state();
      return;
    }
    flush_held();
    held_ = {current_.surface, current_.face, p};
    return;
  }
  flush_held();
  settle(*src);
  bind(current_);
  full_target_pass(copy_program_, src->color, inset, current_.face >= 0);
  restore_state();
}

// ---- Kept calls: run at the next read, a settled repeat not at all ----
// Every pass overwrites what it draws (nothing blends), so once the batches of calls have repeated
// with one period for long enough, each image is what it was a period before. A repeat then
// changes no cube a material reads, provided no cube face is drawn in two batches of the period;
// only the scratch images fall behind, and they are brought up to date (by running the batches the
// period still owes them) before anything else is drawn or read.

CubemapGl::Command& CubemapGl::add_command(Command::Kind kind) {
  if (batch().commands.size() == kBatchCommands) flush();
  Command& c = batch().commands.emplace_back();
  std::memset(&c, 0, sizeof c);  // hashed as bytes
  c.kind = kind;
  c.target = c.source = c.face = -1;
  return c;
}

bool CubemapGl::valid(std::int32_t index, std::uint32_t gen) const {
  return index >= 0 && static_cast<std::size_t>(index) < surfaces_.size() &&
         surfaces_[static_cast<std::size_t>(index)].gen == gen;
}

int CubemapGl::find_index(const void* key) const {
  for (std::size_t i = 0; i < surfaces_.size(); ++i)
    if (key && surfaces_[i].key == key) return static_cast<int>(i);
  return -1;
}

std::uint64_t CubemapGl::sig(const Batch& b) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  const auto mix = [&h](const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; bytes >= 8; bytes -= 8, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    for (; bytes > 0; --bytes, ++p) h = (h ^ *p) * 0x100000001b3ull;
    h = (h ^ 0x5bd1e995u) * 0xc4ceb9fe1a85ec53ull;  // a boundary between the parts
  };
  mix(b.commands.data(), b.commands.size() * sizeof(Command));
  mix(b.boxes.data(), b.boxes.size() * sizeof(BoxInstance));
  mix(b.projections.data(), b.projections.size() * sizeof(ProjectionDraw));
  return h ^ (h >> 29);
}

int CubemapGl::repeat_period(long n) const {
  for (int p = 1; p <= kMaxPeriod; ++p) {
    if (n - kSettledBatches + 1 - p < settled_from_) break;
    bool repeats = true;
    for (long k = n; k > n - kSettledBatches && repeats; --k)
      repeats = sigs_[static_cast<std::size_t>(k % kKeptSigs)] == sigs_[static_cast<std::size_t>((k - p) % kKeptSigs)];
    if (repeats) return p;
  }
  return 0;
}

bool CubemapGl::cube_faces_drawn_once(long n, int p) const {
  std::uint64_t seen[kMaxSurfaces] = {};  // per surface: a bit per face and batch of the period
  for (long k = n; k > n - p; --k) {
    const Batch& b = batches_[static_cast<std::size_t>(k % kKeptBatches)];
    const int bit = static_cast<int>(n - k) * 6;
    for (const Command& c : b.commands) {
      const bool draws = c.kind == Command::kQuad || (c.kind == Command::kCubeFace && c.clear != kClearNothing);
      if (!draws || c.face < 0 || c.target < 0 || static_cast<std::size_t>(c.target) >= kMaxSurfaces) continue;
      seen[c.target] |= std::uint64_t{1} << (bit + c.face);
    }
  }
  for (const std::uint64_t faces : seen) {
    std::uint64_t any = 0;
    for (int k = 0; k < p; ++k) {
      const std::uint64_t these = (faces >> (k * 6)) & 0x3f;
      if (any & these) return false;
      any |= these;
    }
  }
  return true;
}

void CubemapGl::run(const Batch& b) {
  for (const Command& c : b.commands) {
    if (!valid(c.target, c.target_gen) || (c.source >= 0 && !valid(c.source, c.source_gen))) {
      // Its target was let go or made anew since: there is nothing left to draw it into.
      if (c.kind == Command::kScene || c.kind == Command::kCubeFace) current_ = {};
      continue;
    }
    switch (c.kind) {
      case Command::kScene:
        run_scene(c, b);
        break;
      case Command::kCubeFace: {
        current_ = {c.target, c.face};
        if (c.clear != kClearNothing || held_.surface == c.target) flush_held();
        bind(current_);
        // What the encoding camera sees of a face is the quad its post-render draws over all of
        // it, so only the clearing is done here.
        if (c.clear != kClearNothing) {
          glClearColor(c.background[0], c.background[1], c.background[2], c.background[3]);
          glDepthMask(GL_TRUE);
          glClear(c.clear == kClearDepth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        break;
      }
      case Command::kBlit:
        run_blit(c);
        break;
      case Command::kQuad:
        run_quad(c);
        break;
    }
  }
}

void CubemapGl::flush() {
  Batch& b = batch();
  if (!b.commands.empty()) {
    const long n = count_++;
    sigs_[static_cast<std::size_t>(n % kKeptSigs)] = sig(b);
    ++stats_.batches;
    const int p = skip_repeats_ ? repeat_period(n) : 0;
    const bool skipping = drawn_to_ < n - 1;
    if (p > 0 && (!skipping || p == period_) && cube_faces_drawn_once(n, p)) {
      period_ = p;
      ++stats_.skipped;
    } else {
      catch_up_to(n - 1);  // the batch before as if none had been left out, then this one
      run(b);
      drawn_to_ = n;
    }
    // The next batch is kept where the oldest one was.
    Batch& next = batch();
    next.commands.clear();
    next.boxes.clear();
    next.projections.clear();
  }
  flush_held();
}

void CubemapGl::catch_up_to(long last) {
  if (drawn_to_ >= last) return;
  if (period_ <= 0) {  // nothing was left out
    drawn_to_ = last;
    return;
  }
  // The images on GL are those after batch drawn_to_; those after `last` are those after the
  // batch as many periods back as fit. The batches in between are the last ones kept, each
  // standing for the one a whole number of periods before it.
  const long owed = (last - drawn_to_) % period_;
  for (long i = 1; i <= owed; ++i) {
    const long k = drawn_to_ + i;
    const long kept = last - ((last - k) % period_);
    run(batches_[static_cast<std::size_t>(kept % kKeptBatches)]);
    ++stats_.replayed;
  }
  flush_held();
  drawn_to_ = last;
}

// ---- Showcase materials in the window's passes ----

bool CubemapGl::draws(const platform::Material& material) const {
  return shader_is(&material, "Garage/CarPaint") || shader_is(&material, "Garage/SelfIllumin");
}

GLuint CubemapGl::cube_for_global(const char* name) {
  if (!Engine::has_current()) return black_cube_;
  const platform::TextureRef t = Engine::current().render().global(name);
  if (!t.render || !t.render->is_cube()) return black_cube_;
  for (Surface& s : surfaces_) {
    if (s.key == t.render.get() && s.cube) {
      s.last_used = frame_;
      return s.color;
    }
  }
  return black_cube_;
}

void CubemapGl::draw_materials(const DrawList& list, const CameraItem& camera) {
  if (!batch().commands.empty() || held_.surface >= 0) {
    // Asked for after the frame's own passes began: drawn now, back into the pass after.
    GLint framebuffer = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
  const GLuint sharp = cube_for_global("_CubeHDR"), blur = cube_for_global("_CubeBlurHDR");
  const Mat4 vp = camera.projection * camera.view;
  const platform::Vec3 sun = platform::normalized(kToSun);
  bool bound = false;
  for (const MeshItem& m : list.meshes) {
    if (!m.material || !camera.culls_in(m.layer) || !draws(*m.material)) continue;
    if (!bound) {
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_CUBE_MAP, sharp);
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_CUBE_MAP, blur);
      glBindVertexArray(box_vao_);
      bound = true;
    }
    const platform::Color c = m.material->color();
    if (shader_is(m.material, "Garage/CarPaint")) {
      const platform::Color back = m.material->get_color("_BackColor");
      glUseProgram(paint_program_);
      glUniformMatrix4fv(g_paint.model, 1, GL_FALSE, m.model.m);
      glUniformMatrix4fv(g_paint.view_projection, 1, GL_FALSE, vp.m);
      glUniform4f(g_paint.color, c.r, c.g, c.b, c.a);
      glUniform4f(g_paint.back, back.r, back.g, back.b, back.a);
      glUniform3f(g_paint.eye, camera.position.x, camera.position.y, camera.position.z);
      glUniform3f(g_paint.to_sun, sun.x, sun.y, sun.z);
      glUniform3f(g_paint.ambient, kAmbient.x, kAmbient.y, kAmbient.z);
      glUniform1i(g_paint.sharp, 1);
      glUniform1i(g_paint.blur, 2);
      glUniform1i(g_paint.square, decode_squares_ ? 1 : 0);
    } else {
      const platform::Color illum = m.material->get_color("_IllumColor");
      glUseProgram(glow_program_);
      glUniformMatrix4fv(g_glow.model, 1, GL_FALSE, m.model.m);
      glUniformMatrix4fv(g_glow.view_projection, 1, GL_FALSE, vp.m);
      glUniform4f(g_glow.color, c.r, c.g, c.b, c.a);
      glUniform4f(g_glow.illum, illum.r, illum.g, illum.b, illum.a);
      glUniform1f(g_glow.amount, m.material->get_float("_IllumAmount"));
      glUniform3f(g_glow.to_sun, sun.x, sun.y, sun.z);
    }
    glDrawArrays(GL_TRIANGLES, 0, 36);
  }
  if (bound) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
  }
}

// ---- Reading back (tests) ----

GLuint CubemapGl::texture_of(const platform::RenderTexture& t) {
  flush();
  if (!t.is_cube()) catch_up();  // a cube shows what it would after the repeats left out
  Surface* s = find_mutable(&t);
  if (s) settle(*s);
  return s ? s->color : 0;
}

bool CubemapGl::read_back(const platform::RenderTexture& t, int face, std::vector<std::uint8_t>& out) {
  flush();
  if (!t.is_cube()) catch_up();  // a cube shows what it would after the repeats left out
  Surface* s = find_mutable(&t);
  if (s) settle(*s);
  if (!s || (s->cube && (face < 0 || face > 5))) return false;
  out.assign(static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height) * 4, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, s->fbo[s->cube ? face : 0]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

}  // namespace engine
