// The explicit renders the game asks for (the garage's reflection cube: a scene face, copies through
// the encode, blur, shadow and smoothing shaders, quads into cube faces), kept as they are asked for
// and drawn on GL before the window's passes; and the showcase materials (car paint reflecting the
// cubes, glowing lights) in the window's camera passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/gl.h"
#include "engine/render/mat4.h"
#include "engine/render_model/render_sink.h"

namespace platform {
class GameObject;
class Mesh;
}  // namespace platform

namespace engine {

class CubemapGl final : public RenderSink {
 public:
  CubemapGl() = default;
  ~CubemapGl() override;
  CubemapGl(const CubemapGl&) = delete;
  CubemapGl& operator=(const CubemapGl&) = delete;

  /// Programs and buffers; needs a current GL context. False with a reason.
  bool init(std::string& error);
  /// What this GL can do, for the game's device checks.
  RenderDeviceCaps device_caps() const;

  void camera_render(const platform::Camera& camera) override;
  void cube_face(const platform::Camera& camera, platform::RenderTexture& cube, int face) override;
  void blit(const platform::TextureRef& source, platform::RenderTexture* target, const platform::Material* material,
            int pass) override;
  void quad(const platform::Material& material, int pass, float inset) override;

  /// Draws what the game has asked for so far; the window calls it before its own passes.
  void run_kept() { flush(); }
  /// True for materials whose shader draw_materials draws (the window's plain pass skips them).
  bool draws(const platform::Material& material) const;
  /// Draws the list's paint and glow meshes the camera sees, with the camera's pass state bound.
  void draw_materials(const DrawList& list, const CameraItem& camera);
  /// Once a frame: lets go of targets not used for a while (their textures are gone).
  void end_frame(long frame);

  /// Whether a batch of calls that only repeats a settled cycle is left undrawn (on unless told).
  void set_skip_repeats(bool on) { skip_repeats_ = on; }
  struct Stats {
    long batches = 0;   // batches of calls run or left out
    long skipped = 0;   // of those, left out as repeats
    long replayed = 0;  // batches run again to bring the scratch images up to date
  };
  const Stats& stats() const { return stats_; }

  /// The GL texture of a render texture drawn into so far (0 if none): tests read it back.
  GLuint texture_of(const platform::RenderTexture& t);
  /// Reads a 2D render texture's or cube face's pixels as 8-bit RGBA (rows bottom to top).
  bool read_back(const platform::RenderTexture& t, int face, std::vector<std::uint8_t>& out);

 private:
  // Copies asked for but not run yet: the surface's image is `raw`'s texture through these passes.
  // The pass that reads it next runs them on the way (fewer dependent passes on a software GL).
  struct Pending {
    const platform::RenderTexture* raw = nullptr;  // none pending when null
    bool smooth = false, shadow = false;
    int encode = -1;        // -1: none; else the encode pass (0 gamma, 1 linear)
    bool consumed = false;  // a later pass has read it (its source may then be drawn over)
  };
  struct Surface {
    const platform::RenderTexture* key = nullptr;
    int width = 0, height = 0, depth_bits = 0;
    bool cube = false;
    GLenum internal = GL_RGBA8;
    GLuint color = 0, depth = 0;
    GLuint fbo[6] = {};
    std::uint32_t gen = 0;  // which making of the surface: commands kept for an older one are dropped
    long last_used = 0;
    // The part of a 2D target anything reads (fractions of its side, from each edge): an inset
    // quad shows only its middle, and so the passes feeding it draw only that (with a margin).
    float read_inset = -1;  // unknown until read
    Pending pending;
    // In-place blurs not run yet (they commute: the rounds across, then the rounds down).
    int blur_across = 0, blur_down = 0;
    float blur_step = 0;
  };
  // A quad into a cube face held back so that the next one, into the same face of another cube
  // from the same image, is drawn with it in one pass.
  struct HeldQuad {
    int surface = -1, face = -1;
    Pending source;
  };
  struct PairFbo {
    GLuint a = 0, b = 0, fbo = 0;
    int face = -1;
  };
  struct MeshBuffers {
    const platform::Mesh* key = nullptr;
    std::uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    std::uint32_t gen = 0;
    long last_used = 0;
  };
  struct Target {
    int surface = -1;  // index into surfaces_
    int face = -1;     // a cube face, or -1 for a 2D target
  };
  struct BoxInstance {
    float model[16];
    float color[4];
    float emission[4];  // the fourth is padding
  };

  // ---- Calls kept as commands ----
  // Each call is kept as plain data (targets resolved, the scene's boxes copied) and run when
  // something reads the images. The garage holds still most of the time: once the same batches of
  // calls come round again and again, every image they make is what it was a cycle ago, and a
  // repeat is not drawn at all. Commands are plain 4-byte fields, zeroed when made, hashed as bytes.
  struct ProjectionDraw {  // a projection cube seen by a scene camera
    float model[16];
    std::int32_t mesh;     // index into meshes_
    std::uint32_t mesh_gen;
    std::int32_t cube;     // index into surfaces_, or -1 for the black cube
    std::uint32_t cube_gen;
    std::int32_t square;   // the encoded cube holds square roots
    std::uint32_t boxes_before;  // boxes of the same render drawn before it
  };
  struct Command {
    enum Kind : std::uint32_t { kScene, kCubeFace, kBlit, kQuad };
    Kind kind;
    std::int32_t target, face, source, pass;
    std::uint32_t target_gen, source_gen;
    std::uint32_t clear;  // kClear* below
    std::uint32_t program;
    float step, inset;
    float background[4];
    float view_projection[16];
    std::uint32_t first_box, boxes, first_projection, projections;
  };
  static constexpr std::uint32_t kClearNothing = 0, kClearDepth = 1, kClearAll = 2;
  struct Batch {
    std::vector<Command> commands;
    std::vector<BoxInstance> boxes;
    std::vector<ProjectionDraw> projections;
  };
  static constexpr int kKeptBatches = 8;   // a period's worth and the batch being made
  static constexpr int kKeptSigs = 32;
  static constexpr int kMaxPeriod = 6;     // one face a frame: six batches to a cycle
  // Batches that must repeat before repeats are left out: two cycles of one face a frame, so that
  // every image read has been made again from images made in the repeating stretch.
  static constexpr int kSettledBatches = 16;

  Batch& batch() { return batches_[static_cast<std::size_t>(count_ % kKeptBatches)]; }
  Command& add_command(Command::Kind kind);
  static void capture_camera(const platform::Camera& camera, Command& c);
  /// Gathers what the camera sees of o and below into scene_boxes_ and scene_projections_.
  void capture_scene(const platform::GameObject& o, const Mat4& parent, const platform::Camera& camera);
  /// Runs (or, as a repeat, leaves out) the calls kept so far.
  void flush();
  /// The images as the calls so far made them, repeats left out included.
  void catch_up() { catch_up_to(count_ - 1); }
  /// The images as batch `last` and those before it made them.
  void catch_up_to(long last);
  void run(const Batch& b);
  static std::uint64_t sig(const Batch& b);
  /// The period with which the batches up to n repeat, settled; 0 if they do not.
  int repeat_period(long n) const;
  /// True if no cube face is drawn in two of the last p batches up to n (each then shows the
  /// same image after every batch of the cycle).
  bool cube_faces_drawn_once(long n, int p) const;
  void run_scene(const Command& c, const Batch& b);
  void run_blit(const Command& c);
  void run_quad(const Command& c);
  void draw_boxes(const Batch& b, std::uint32_t from, std::uint32_t to, const Mat4& vp);
  bool valid(std::int32_t index, std::uint32_t gen) const;
  int find_index(const void* key) const;

  /// The index of t's surface, made (or remade to t's description) now; -1 if GL refuses it.
  int surface(const platform::RenderTexture& t);
  const Surface* find(const void* key) const;
  Surface* find_mutable(const void* key);
  static void note_read(Surface& s, float inset);
  Surface& scratch_like(const Surface& s);
  void make_surface(Surface& s, const platform::RenderTexture* key, int w, int h, int depth_bits, bool cube,
                    GLenum internal);
  void free_surface(Surface& s);
  void bind(const Target& t);
  /// The mesh's buffers, made (or remade for a changed mesh) now; null when there is no room.
  MeshBuffers* buffers(const platform::Mesh& mesh);
  const MeshBuffers* find_buffers(const platform::Mesh& mesh) const;
  GLuint cube_for_global(const char* name);
  void full_target_pass(GLuint program, GLuint texture, float inset, bool flip);
  /// One quad over the bound target, sampling texture (the bound program's pass).
  void draw_quad_from(GLuint texture);
  void restore_state();
  /// Limits drawing into s to the part that is read, grown by what passes still to come reach
  /// around it (fractions of its sides); false when that is all of it.
  bool scissor_to_read_part(const Surface& s, float grow_x, float grow_y);
  // Deferred copies.
  void flush_held();
  void settle(Surface& s);             // runs what is pending on s into its own texture
  void before_write(Surface& s, bool overwrites_all);  // s is about to be drawn into
  void face_pass(const Pending& p, GLuint raw_texture, bool flip, int enc0, int enc1);
  /// Runs `rounds` blurs of s along one axis, over what is read of s grown by how far the blurs
  /// after it reach (fractions of its sides).
  void blur_pass(Surface& s, bool across, int rounds, Surface* encode_into, int encode, float grow_x, float grow_y);
  /// How far `rounds` blurs of s reach from a texel (fraction of its side).
  static float blur_reach(const Surface& s, int rounds);
  GLuint pair_fbo(GLuint a, GLuint b, int face);
  bool same_size(const Surface& a, const Surface& b) const { return a.width == b.width && a.height == b.height; }

  // The fused passes' switches are compiled in, one program per combination made on first use: a
  // software GL runs both sides of a branch on a uniform, so a switched-off step would still cost.
  struct FusedProgram {
    GLuint program = 0;
    GLint flip = -1, step = -1;
    bool failed = false;
  };
  /// The face pass for these steps (encodes: -1 none, 0 gamma, 1 linear); null if it did not build.
  const FusedProgram* face_program(bool smooth, bool shadow, int enc0, int enc1);
  /// The blur of 1 or 2 rounds along an axis, its first target encoded by `enc0` (-1: none).
  const FusedProgram* fold_program(int rounds, int enc0);
  const FusedProgram* fused(FusedProgram& slot, const char* fragment, const char* defines);

  GLuint scene_program_ = 0, projection_program_ = 0, copy_program_ = 0, encode_program_ = 0, blur_program_ = 0,
         shadow_program_ = 0, smooth_program_ = 0, paint_program_ = 0, glow_program_ = 0;
  FusedProgram face_programs_[2 * 2 * 3 * 3], fold_programs_[2 * 3];
  GLuint box_vao_ = 0, box_vbo_ = 0, quad_vao_ = 0, quad_vbo_ = 0;
  GLuint scene_vao_ = 0, scene_box_vbo_ = 0, instance_vbo_ = 0;
  GLuint black_cube_ = 0;
  bool half_float_ = false;
  std::vector<Surface> surfaces_, scratch_;
  std::vector<MeshBuffers> meshes_;
  HeldQuad held_;
  PairFbo pairs_[16];
  std::size_t next_pair_ = 0;
  Target current_;   // where the command being run draws
  Target capture_;   // where the call being kept draws
  long frame_ = 0;
  std::uint32_t next_gen_ = 0;  // surfaces and mesh buffers made so far

  Batch batches_[kKeptBatches];
  // What the scene camera being kept sees, before it goes into the batch.
  std::vector<BoxInstance> scene_boxes_;
  std::vector<ProjectionDraw> scene_projections_;
  std::vector<const platform::Mesh*> scene_meshes_;  // each projection's mesh
  platform::Vec3 scene_eye_{};
  bool scene_eye_is_point_ = false;  // a perspective camera: boxes around it show nothing
  std::uint64_t sigs_[kKeptSigs] = {};
  long count_ = 0;       // batches flushed so far; the one being kept is number count_
  long drawn_to_ = -1;   // the last batch whose images are on GL
  long settled_from_ = 0;  // batches before this one do not count as repeated
  int period_ = 0;       // while repeats are left out: their period
  bool skip_repeats_ = true;
  Stats stats_;
  bool decode_squares_ = true;  // the last encode was the gamma pass (it stored square roots)
};

}  // namespace engine
