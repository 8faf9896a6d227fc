// The widget pass: coloured and textured quads, camera pictures, texts and the selection outline, then
// the immediate-mode GUI overlay the draw list puts after them.
#include <algorithm>
#include <array>
#include <span>

#include "engine/render/font.h"
#include "engine/render/renderer.h"

namespace engine {

// Turns the draw list's widgets into textured triangles over the finished 3D picture, in window
// pixels with y running down. draw_ui walks the items in list order, and each becomes quads
// appended to ui_vertices_, text by way of layout_lines and ui_text. Quads that share a texture
// and mode are drawn together: ui_use must name both before ui_quad adds vertices, and it flushes
// the pending ones when either changes, which keeps the list's order on screen. The batch state
// lives in the Renderer and is reset at the start of each pass.
extern const char* const kUiVertexSource;
extern const char* const kUiFragmentSource;

// The extern declarations above give these const pointers external linkage; without them they
// would be private to this file and Renderer::init could not link to them. In a 1280x720 window
// the shader maps pixel (0, 0) to clip (-1, 1) and (1280, 720) to (1, -1).
const char* const kUiVertexSource = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
})";

// Mode 1 reads the red channel as coverage and takes the colour from the vertex alone; mode 0
// multiplies the texel by it, so the white texture yields plain colour.
const char* const kUiFragmentSource = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_mode;
out vec4 o_color;
void main() {
  vec4 t = texture(u_texture, v_uv);
  if (u_mode == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  o_color = t * v_color;
})";

namespace {

// A text's lines: where each starts and ends in the string, and its width in pixels.
struct TextLine {
  // Byte offsets, end exclusive: the newline or space a line broke at belongs to no line.
  std::size_t begin = 0, end = 0;
  float width = 0;
};
// Text beyond this many lines is not drawn.
constexpr std::size_t kMaxLines = 32;
constexpr int kMinFitPx = 8;  // smaller than this reads as noise: let it overflow instead

// Breaks a text into lines at newlines, and at spaces where a line would leave `width`; returns the count.
std::size_t layout_lines(Font& font, const std::string& text, int px, float width, std::span<TextLine> lines) {
  std::size_t count = 0;
  TextLine line;
  std::size_t last_space = std::string::npos;
  float width_at_space = 0;
  std::size_t i = 0;
  while (i < text.size() && count < lines.size()) {
    const std::size_t at = i;
    const char32_t cp = Font::next_code_point(text, i);
    if (cp == U'\n') {
      line.end = at;
      lines[count++] = line;
      line = {i, i, 0};
      last_space = std::string::npos;
      continue;
    }
    // A missing glyph takes no room here, matching ui_text, which skips it.
    const Font::Glyph* g = font.glyph(cp, px);
    const float advance = g ? g->advance : 0;
    if (cp == U' ') {
      last_space = at;
      width_at_space = line.width;
    }
    // With 15 px letters, a 10 px space and width 100, "aaaa bbbb" reaches 115 at the third b: the
    // first line becomes bytes 0 to 4, 60 px wide, and the next starts at byte 5 with 45 px. A
    // word without a usable space before it runs past the width, and ui_text then shrinks the
    // text.
    if (line.width + advance > width && last_space != std::string::npos && last_space > line.begin) {
      TextLine done{line.begin, last_space, width_at_space};
      lines[count++] = done;
      line.begin = last_space + 1;
      // Measure what moved to the new line again.
      line.width = 0;
      // Runs up to i, so it includes the character that overflowed; the continue below keeps its
      // advance from being added twice.
      for (std::size_t k = line.begin; k < i;) {
        const Font::Glyph* gg = font.glyph(Font::next_code_point(text, k), px);
        line.width += gg ? gg->advance : 0;
      }
      last_space = std::string::npos;
      continue;
    }
    line.width += advance;
  }
  // Empty text, or text ending in a newline, still gets a last, empty line, which counts towards
  // the height.
  if (count < lines.size()) {
    line.end = std::min(i, text.size());
    lines[count++] = line;
  }
  return count;
}

}  // namespace

void Renderer::ui_use(GLuint texture, int mode) {
  if (texture == ui_texture_ && mode == ui_mode_) return;
  // The pending quads belong to the old texture and mode, so they must be drawn before either is
  // overwritten.
  ui_flush();
  ui_texture_ = texture;
  ui_mode_ = mode;
}

void Renderer::ui_quad(platform::Rect r, platform::Rect uv, platform::Color c) {
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  // Two triangles sharing a diagonal. A negative uv height swaps v0 and v1, which is how draw_ui
  // turns offscreen pictures upright.
  const float v[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                         {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
  for (const auto& p : v) {
    // The order and the count of eight floats must match the attribute pointers set in
    // Renderer::init.
    const float vertex[8] = {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a};
    ui_vertices_.insert(ui_vertices_.end(), vertex, vertex + 8);
  }
}

// Relies on draw_ui having made ui_program_ current and bound ui_vao_.
void Renderer::ui_flush() {
  if (ui_vertices_.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, ui_texture_ ? ui_texture_ : white_);
  glUniform1i(glGetUniformLocation(ui_program_, "u_mode"), ui_mode_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vertices_.size() * sizeof(float)), ui_vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_vertices_.size() / 8));
  ui_vertices_.clear();
}

void Renderer::ui_text(const UiItem& item) {
  const std::string& text = *item.text;
  int px = std::clamp(static_cast<int>(item.font_px + 0.5f), 4, 255);
  std::array<TextLine, kMaxLines> lines{};
  std::size_t count = layout_lines(*font_, text, px, item.rect.width, lines);
  // A word wider than its widget, or more lines than it is tall, shrinks the text until it fits: a
  // longer translation stays inside its button instead of running over the next one.
  for (int attempt = 0; attempt < 3 && item.rect.width > 0 && item.rect.height > 0; ++attempt) {
    float widest = 0;
    for (std::size_t l = 0; l < count; ++l) widest = std::max(widest, lines[l].width);
    const float tall = font_->line_height(px) * static_cast<float>(count);
    // The tighter direction decides: a 160 px word in a 100 px wide widget gives 0.625, so 20 px
    // text drops to 12.
    const float fit = std::min(item.rect.width / std::max(widest, 1.0f), item.rect.height / std::max(tall, 1.0f));
    // Also leaves text that was asked for below the minimum alone; the max below would otherwise
    // enlarge it.
    if (fit >= 1.0f || px <= kMinFitPx) break;
    px = std::max(kMinFitPx, static_cast<int>(static_cast<float>(px) * fit));
    // Smaller glyphs can move the line breaks and change the count, hence a new measurement on
    // each attempt.
    count = layout_lines(*font_, text, px, item.rect.width, lines);
  }

  ui_use(font_->texture(), 1);
  const float line_h = font_->line_height(px);
  const float centred = item.text_top_left ? 0.0f : 0.5f;
  // Text still too tall gives a negative offset when centred and spills equally above and below.
  float y = item.rect.y + (item.rect.height - line_h * static_cast<float>(count)) * centred;
  for (std::size_t l = 0; l < count; ++l) {
    float x = item.rect.x + (item.rect.width - lines[l].width) * centred;
    const float baseline = y + font_->ascent(px);
    for (std::size_t k = lines[l].begin; k < lines[l].end;) {
      const Font::Glyph* g = font_->glyph(Font::next_code_point(text, k), px);
      if (!g) continue;
      // Glyphs without a picture only move the pen.
      if (g->width > 0) {
        ui_quad({x + static_cast<float>(g->left), baseline - static_cast<float>(g->top), static_cast<float>(g->width),
                 static_cast<float>(g->height)},
                {g->u0, g->v0, g->u1 - g->u0, g->v1 - g->v0}, item.color);
      }
      x += g->advance;
    }
    y += line_h;
  }
}

void Renderer::draw_ui(const DrawList& list) {
  // The camera passes can leave another framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, list.width, list.height);
  // Without depth, later items cover earlier ones.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque window stays opaque: a half-transparent quad over
  // alpha 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui_program_);
  glUniform2f(glGetUniformLocation(ui_program_, "u_screen"), static_cast<float>(list.width),
              static_cast<float>(list.height));
  glUniform1i(glGetUniformLocation(ui_program_, "u_texture"), 0);
  glBindVertexArray(ui_vao_);
  ui_texture_ = white_;
  ui_mode_ = 0;
  ui_vertices_.clear();
  const platform::Rect full{0, 0, 1, 1};
  for (const UiItem& item : list.ui) {
    switch (item.kind) {
      case UiItem::Kind::Quad:
        ui_use(white_, 0);
        ui_quad(item.rect, full, item.color);
        break;
      case UiItem::Kind::Texture:
        ui_use(textures_.get(*item.texture, frame_), 0);
        ui_quad(item.rect, item.uv, item.color);
        break;
      case UiItem::Kind::Offscreen:
        // ensure_target fills gaps with empty entries, so an index within range may still have no
        // texture.
        if (item.color.a > 0 && item.target >= 0 && item.target < static_cast<int>(targets_.size()) && targets_[item.target].color) {
          ui_use(targets_[static_cast<std::size_t>(item.target)].color, 0);
          ui_quad(item.rect, {0, 1, 1, -1}, item.color);  // an offscreen picture's rows run bottom to top
        }
        break;
      case UiItem::Kind::Text:
        ui_text(item);
        break;
      case UiItem::Kind::Outline: {
        ui_use(white_, 0);
        // The frame lies outside the widget and is at least 2 px thick: a ui_scale of 0.25 gives
        // 2, a scale of 1 gives 4. The top and bottom strips own the corners, so a translucent
        // colour is not blended twice there.
        const float w = std::max(2.0f, list.ui_scale * 4.0f);
        const platform::Rect r = item.rect;
        ui_quad({r.x - w, r.y - w, r.width + 2 * w, w}, full, item.color);
        ui_quad({r.x - w, r.y + r.height, r.width + 2 * w, w}, full, item.color);
        ui_quad({r.x - w, r.y, w, r.height}, full, item.color);
        ui_quad({r.x + r.width, r.y, w, r.height}, full, item.color);
        break;
      }
    }
  }
  // The last batch has no later ui_use to push it out, and it needs blending and the vertex array
  // still in place.
  ui_flush();
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace engine
