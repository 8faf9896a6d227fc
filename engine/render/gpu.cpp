// Shader programs and texture uploads.
#include "engine/render/gpu.h"

#include <vector>

#include "platform/image.h"

namespace engine {
namespace {

// Turns CPU-side data into GL objects: shader sources into programs, a table of faces into a
// vertex buffer, and platform images into cached textures. build_program sends both stages through
// compile and stops at the first failure, passing its log back. GpuTextures keys its entries by
// the image's address; get stamps each use with the frame number, and collect deletes what has
// gone idle by that stamp. Callers must therefore pass both the same frame counter, with a GL
// context current.
GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::vector<char> log(2048);
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint make_unit_box(GLuint& vbo) {
  std::vector<float> out;
  out.reserve(36 * 6);
  struct Face {
    float n[3], u[3], v[3];
  };
  // u x v = n on every face.
  const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  // Two triangles, counter-clockwise in (u, v). As u x v = n, they are also counter-clockwise seen
  // from outside; swapping a face's u and v would get it culled.
  const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const Face& f : faces) {
    for (const auto& c : corners) {
      // Centre plus or minus half an edge: on the +x face, corner (-1, -1) gives (0.5, -0.5,
      // -0.5).
      for (int k = 0; k < 3; ++k) out.push_back(0.5f * (f.n[k] + c[0] * f.u[k] + c[1] * f.v[k]));
      for (int k = 0; k < 3; ++k) out.push_back(f.n[k]);
    }
  }
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(out.size() * sizeof(float)), out.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  // Each vertex is six floats, so the normal starts 12 bytes into a 24-byte stride.
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  return vao;
}

GLuint build_program(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only marks an attached shader for deletion, so both live until the program is deleted and
  // need no further tracking.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::vector<char> log(2048);
    glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

GpuTextures::~GpuTextures() {
  for (auto& [t, e] : entries_) glDeleteTextures(1, &e.id);
}

GLuint GpuTextures::get(const platform::Texture& t, long frame) {
  // An image seen for the first time gets an entry with id 0, which forces the upload below.
  Entry& e = entries_[&t];
  e.last_used = frame;
  if (e.id && e.revision == t.revision() && e.width == t.width() && e.height == t.height()) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  // RGBA rows are always a multiple of 4 bytes. The alignment is context-wide state, which the
  // font code sets to 1, so it is set again here.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.revision = t.revision();
  e.width = t.width();
  e.height = t.height();
  return e.id;
}

// An entry last used in frame 100 survives frame 399 and goes in frame 400. The image pointers
// serve only as keys and are not dereferenced, so the images may already be destroyed. One that is
// drawn again later is simply uploaded anew by get.
void GpuTextures::collect(long frame) {
  constexpr long kIdleFrames = 300;
  std::erase_if(entries_, [&](auto& kv) {
    if (frame - kv.second.last_used < kIdleFrames) return false;
    glDeleteTextures(1, &kv.second.id);
    return true;
  });
}

}  // namespace engine
