// What one reflection face draws, in order: the scene render, the optional in-place passes, the
// three cube faces with their quads, the blur work and the encoding passes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/render_model/render_recorder.h"
#include "menu/cubemap_controller.h"
#include "menu/cubemap_face.h"
#include "platform/object.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::RenderRecord;
using Kind = engine::RenderRecord::Kind;

// Runs one menu scene and holds the controller found on its probe. Tests change the controller's
// fields directly, then either run a frame through the host or ask for a single face.
struct Fixture {
  test::TempFolder data;
  std::unique_ptr<app::GameHost> host;
  menu::CubemapController* controller = nullptr;

  // A constructor cannot use ASSERT, so a scene that fails to start just leaves controller null,
  // and each test checks that first. After a good start one frame has already run, so resources
  // exist and faces may have been drawn before the test begins.
  explicit Fixture(const char* scene) {
    app::HostConfig config;
    config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
    config.overlay_dir = std::filesystem::path(AMB_SOURCE_DIR) / "tests/fixtures/menu";
    config.data_dir = data.path();
    host = std::make_unique<app::GameHost>(config);
    if (!host->start(scene)) return;
    host->frame(1.0f / 60);
    controller = probe_component();
  }
  // The host is created before the constructor's early return, so there is one to stop even when
  // the scene did not start.
  ~Fixture() { host->stop(); }

  menu::CubemapController* probe_component();

  /// Renders one face now and returns what it recorded.
  std::vector<RenderRecord> face(int n) {
    // The recorder's list already holds earlier frames, so the count before the call marks where
    // this face begins. The iterators are taken only after rendering, because a growing vector
    // would invalidate earlier ones.
    const auto& records = host->engine().render().records();
    const std::size_t before = records.size();
    controller->render_face(n);
    return {records.begin() + static_cast<std::ptrdiff_t>(before), records.end()};
  }
};

// Uses the first object tagged "Probe". The result is null both when there is none and when that
// object lacks the component.
menu::CubemapController* Fixture::probe_component() {
  std::vector<platform::GameObject*> tagged;
  platform::find_all_with_tag("Probe", tagged);
  return tagged.empty() ? nullptr : tagged[0]->get_component<menu::CubemapController>();
}

// Turns the records into one line of words, so that a single string comparison checks kind,
// target, material, pass and order together. Smoothing in place, for example, reads
// "blit>cubemapHdr:aa0".
std::string describe(const std::vector<RenderRecord>& rs, const menu::CubemapController& c) {
  std::string out;
  auto target = [&](const platform::RenderTexture* t) -> std::string {
    if (!t) return "screen";
    return t->name;
  };
  auto material = [&](const platform::Material* m) -> std::string {
    // Null has to be answered first: a controller without a smoothing or shadow shader may hold
    // null materials, and a record without a material would then match one of them.
    if (!m) return "none";
    if (m == c.encodeMat.get()) return "encode";
    if (m == c.blurMat.get()) return "blur";
    if (m == c.shadowMat.get()) return "shadow";
    if (m == c.aaMat.get()) return "aa";
    if (m == c.quadMat.get()) return "quad";
    return "other";
  };
  for (const RenderRecord& r : rs) {
    switch (r.kind) {
      case Kind::CameraRender:
        // Any camera other than the scene camera is written as the encoding camera.
        out += std::string(r.camera == c.cubemapCamera ? "scene" : "encodecam") + ">" + target(r.target);
        break;
      case Kind::CubeFace:
        out += "cube>" + target(r.target) + "#" + std::to_string(r.face);
        break;
      case Kind::Blit:
        out += "blit>" + target(r.target) + ":" + material(r.material) + std::to_string(r.pass);
        break;
      case Kind::Quad:
        // The trailing "i" says only that the quad is drawn with an inset; the amount is not
        // compared.
        out += "quad:" + material(r.material) + std::to_string(r.pass) + (r.inset > 0 ? "i" : "");
        break;
    }
    // Every word ends in a space, the last one too, so the expected strings must end in one as
    // well.
    out += " ";
  }
  return out;
}

TEST(CubemapController, one_face_records_the_whole_pipeline_in_order) {
  struct Case {
    const char* scene;
    int face;
    int color_space;
    bool shadowed;
    std::string expected;
  };
  // The part that is the same for every case, written for gamma with #F in place of the face
  // number. It starts after the scene render and the in-place passes.
  const std::string tail_gamma =
      "cube>cubemapLdr#F quad:quad0 blit>cubemapEncode:encode0 cube>cubemapHdrEncoded#F quad:quad0 "
      "encodecam>cubemapBlurHdr blit>cubemapBlurHdr:blur0 blit>cubemapBlurHdr:blur1 blit>cubemapBlurHdr:blur0 "
      "blit>cubemapBlurHdr:blur1 blit>cubemapBlurEncode:encode0 cube>cubemapBlur#F quad:quad1i ";
  auto tail = [&](int face, int pass) {
    std::string s = tail_gamma;
    // The loop ends because the replacement, such as "#3", never contains "#F" again.
    for (std::size_t at; (at = s.find("#F")) != std::string::npos;) s.replace(at, 2, "#" + std::to_string(face));
    // Only the two encoding copies change their pass; the blur and quad passes are the same in
    // both colour spaces.
    if (pass == 1)
      for (std::size_t at; (at = s.find(":encode0")) != std::string::npos;) s.replace(at, 8, ":encode1");
    return s;
  };
  const Case cases[] = {
      // No smoothing or shadow shader: neither in-place pass runs, whatever the face.
      {"CubemapFixture", 3, 0, true, "scene>cubemapHdr " + tail(3, 0)},
      // Both set: smoothing on every face, darkening on the downward face only while shadowed.
      {"CubemapFullFixture", 3, 0, true,
       "scene>cubemapHdr blit>cubemapHdr:aa0 blit>cubemapHdr:shadow0 " + tail(3, 0)},
      {"CubemapFullFixture", 3, 0, false, "scene>cubemapHdr blit>cubemapHdr:aa0 " + tail(3, 0)},
      {"CubemapFullFixture", 2, 0, true, "scene>cubemapHdr blit>cubemapHdr:aa0 " + tail(2, 0)},
      // Linear colour space: both encoding copies use pass 1; uninitialized counts as gamma.
      {"CubemapFixture", 0, 1, false, "scene>cubemapHdr " + tail(0, 1)},
      {"CubemapFixture", 5, -1, false, "scene>cubemapHdr " + tail(5, 0)},
  };
  for (const Case& c : cases) {
    // A new host for each case, since the cases differ in scene and no setting may carry over.
    Fixture f(c.scene);
    ASSERT_NE(f.controller, nullptr) << c.scene;
    f.controller->colorSpace = static_cast<menu::ColorSpace>(c.color_space);
    f.controller->shadowed = c.shadowed;
    // Set before the frame below, which would otherwise render faces of its own. The colour space
    // is also set before it, because that frame is what takes it over.
    f.controller->stopUpdate = true;
    f.host->frame(1.0f / 60);  // takes the colour space, renders nothing
    EXPECT_EQ(describe(f.face(c.face), *f.controller), c.expected) << c.scene << " face " << c.face;
  }
}

TEST(CubemapController, faces_turn_the_scene_camera_and_the_projection_cube) {
  struct Case {
    int face;
    platform::Vec3 euler;
    platform::Vec3 scale;
  };
  // The doubled side of the cube lies along the axis the camera looks along: a turn of 90 or 270
  // about y looks along x, a pitch of 90 or 270 along y, and the last two faces along z.
  const Case cases[] = {{0, {0, 90, 0}, {2, 1, 1}},   {1, {0, 270, 0}, {2, 1, 1}}, {2, {270, 0, 0}, {1, 2, 1}},
                        {3, {90, 0, 0}, {1, 2, 1}},   {4, {0, 0, 0}, {1, 1, 2}},   {5, {180, 0, 180}, {1, 1, 2}}};
  Fixture f("CubemapFixture");
  ASSERT_NE(f.controller, nullptr);
  for (const Case& c : cases) {
    f.face(c.face);
    const platform::Quat want = platform::Quat::euler(c.euler.x, c.euler.y, c.euler.z);
    EXPECT_NEAR(std::fabs(platform::dot(f.controller->cubemapCamera->transform().rotation(), want)), 1.0f, 1e-5f)
        << "face " << c.face;
    const platform::Transform& cube = *f.controller->cubemapFace->cube;
    // The cube takes the camera's angles plus half a turn about z. For face 5 that makes 180 + 180
    // = 360, so no roll is left. The rotation is local because the cube hangs under the encoding
    // camera.
    const platform::Quat cube_want = platform::Quat::euler(c.euler.x, c.euler.y, c.euler.z + 180);
    EXPECT_NEAR(std::fabs(platform::dot(cube.local_rotation(), cube_want)), 1.0f, 1e-5f) << "face " << c.face;
    EXPECT_EQ(cube.local_scale(), c.scale) << "face " << c.face;
  }
}

TEST(CubemapController, resources_have_their_sizes_formats_and_cameras) {
  Fixture f("CubemapFixture");
  ASSERT_NE(f.controller, nullptr);
  const menu::CubemapController& c = *f.controller;
  using F = platform::RenderTextureFormat;
  struct Want {
    const platform::RenderTexture* t;
    int side, depth;
    F format;
    bool cube;
  };
  // Two entries stand out: the HDR blur image has no depth buffer, and the blurred cube is half
  // the size of the others, 128 against 256.
  const Want wants[] = {{c.rtHdr.get(), 256, 24, F::RGBAHalf, false},
                        {c.rtEncode.get(), 256, 24, F::RGBA8, false},
                        {c.rtBlurHdr.get(), 256, 0, F::RGBAHalf, false},
                        {c.rtBlurEncode.get(), 256, 24, F::RGBA8, false},
                        {c.cubemapLdr.get(), 256, 24, F::Default, true},
                        {c.cubemap.get(), 256, 24, F::Default, true},
                        {c.cubemapBlur.get(), 128, 24, F::Default, true}};
  for (const Want& w : wants) {
    ASSERT_NE(w.t, nullptr);
    EXPECT_EQ(w.t->width(), w.side) << w.t->name;
    EXPECT_EQ(w.t->height(), w.side) << w.t->name;
    EXPECT_EQ(w.t->depth_bits(), w.depth) << w.t->name;
    EXPECT_EQ(w.t->format(), w.format) << w.t->name;
    EXPECT_EQ(w.t->is_cube(), w.cube) << w.t->name;
    EXPECT_TRUE(w.t->created()) << w.t->name;
    if (w.cube) {
      EXPECT_TRUE(w.t->power_of_two) << w.t->name;
    }
  }
  const platform::Camera& scene = *c.cubemapCamera;
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the name open.
  EXPECT_EQ(scene.game_object().name().rfind("cubemapCamera_", 0), 0u);
  EXPECT_EQ(scene.transform().parent(), &c.transform());
  EXPECT_FLOAT_EQ(scene.field_of_view, 90);
  EXPECT_FLOAT_EQ(scene.aspect, 1);
  EXPECT_TRUE(scene.allow_hdr);
  // Being disabled does not stop render_face from using a camera: the recorded pipeline above has
  // renders from both.
  EXPECT_FALSE(scene.enabled());
  EXPECT_EQ(scene.target_texture, c.rtHdr);

  const platform::Camera& encode = *c.cubemapCameraEncode;
  EXPECT_EQ(encode.game_object().name().rfind("cubemapCameraRgbm_", 0), 0u);
  EXPECT_EQ(encode.game_object().layer(), 30);
  // The mask has the single bit of layer 30, the layer of the projection cube checked below, so
  // this camera sees nothing on other layers.
  EXPECT_EQ(encode.culling_mask, 1 << 30);
  EXPECT_EQ(encode.clear_flags, platform::CameraClear::Nothing);
  EXPECT_FLOAT_EQ(encode.field_of_view, 45);
  EXPECT_EQ(encode.rendering_path, 0);
  EXPECT_FLOAT_EQ(encode.depth, 24);
  EXPECT_FALSE(encode.enabled());
  // After the first frame's faces the encoding camera keeps the blur image as its target.
  EXPECT_EQ(encode.target_texture, c.rtBlurHdr);

  const platform::Transform& cube = *c.cubemapFace->cube;
  EXPECT_EQ(cube.game_object().name().rfind("cubemap_", 0), 0u);
  EXPECT_EQ(cube.parent(), &encode.transform());
  EXPECT_EQ(cube.local_position(), (platform::Vec3{0, 0, 2.207f}));
  EXPECT_EQ(cube.game_object().layer(), 30);
  const auto* renderer = cube.game_object().get_component<platform::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->shared_material(), c.cubeMat.get());
  EXPECT_FALSE(renderer->cast_shadows);
  EXPECT_FALSE(renderer->receive_shadows);
  EXPECT_TRUE(c.cubeMat->get_texture("_CubeStatic").same_as(c.cubemap));
  // The blur step is given as a share of the image: 1.66 pixels of a side of 256, about 0.0065.
  EXPECT_FLOAT_EQ(c.blurMat->get_float("blurSize"), 1.66f / 256);
  EXPECT_TRUE(c.quadMat->get_texture("_MainTex").same_as(c.rtBlurEncode));
  EXPECT_FLOAT_EQ(c.cubemapFace->offset, 0.405f);
  EXPECT_FALSE(c.cubemapFace->renderQuad);
  EXPECT_FALSE(c.cubemapFace->renderBlurQuad);
}

TEST(CubemapController, disabling_releases_every_render_texture_once) {
  Fixture f("CubemapFixture");
  ASSERT_NE(f.controller, nullptr);
  // These copies keep the textures alive after the controller drops its own pointers, so their
  // released state can still be read.
  std::shared_ptr<platform::RenderTexture> hdr = f.controller->rtHdr, blur = f.controller->cubemapBlur;
  platform::GameObject* cube = &f.controller->cubemapFace->cube->game_object();
  // No frame runs between this call and the checks, so releasing the textures and destroying the
  // cube must happen at once, not at the next update.
  f.controller->set_enabled(false);
  EXPECT_TRUE(hdr->released());
  EXPECT_TRUE(blur->released());
  EXPECT_TRUE(cube->destroyed());
  EXPECT_EQ(f.controller->rtHdr, nullptr);
  EXPECT_EQ(f.controller->cubemapCamera, nullptr);
  // A face asked for while disabled draws nothing and does not crash.
  EXPECT_TRUE(f.face(2).empty());
}

// Uses the real menu scene without the fixture overlay, and so builds its own host; the probe here
// also carries another tag than the one Fixture looks for.
TEST(CubemapController, in_the_garage_only_the_encoding_camera_sees_the_projection_cube) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  app::GameHost host(config);
  ASSERT_TRUE(host.start("MainMenu"));
  host.frame(1.0f / 60);
  platform::GameObject* probe = platform::find_with_tag("ReflectionProbe");
  ASSERT_NE(probe, nullptr);
  auto* c = probe->get_component<menu::CubemapController>();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->enabled());
  // Read from the cube instead of written as a number, so the test is about who sees the cube,
  // whichever layer it is on.
  const int layer = c->cubemapFace->cube->game_object().layer();
  EXPECT_TRUE(c->cubemapCameraEncode->culls_in(layer));
  EXPECT_FALSE(c->cubemapCamera->culls_in(layer));
  ASSERT_NE(platform::Camera::main(), nullptr);
  // If the main camera drew this layer, the cube that serves only to project the reflection would
  // show up in the garage itself.
  EXPECT_FALSE(platform::Camera::main()->culls_in(layer));
  host.stop();
}

TEST(CubemapFace, projection_cube_mesh_matches_the_table) {
  const auto mesh = menu::make_projection_cube_mesh();
  ASSERT_EQ(mesh->vertices().size(), 8u);
  ASSERT_EQ(mesh->normals().size(), 8u);
  // 36 indices make twelve triangles, two for each side of the cube. Their order is compared as
  // well, since it decides which way a triangle faces.
  const std::vector<int> triangles = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 0, 3, 5, 5, 4, 0,
                                      3, 2, 6, 6, 5, 3, 2, 1, 7, 7, 6, 2, 1, 0, 4, 4, 7, 1};
  EXPECT_EQ(mesh->triangles(), triangles);
  // Corners 0 and 6 lie diagonally opposite each other, so together they fix the cube's extent on
  // all three axes.
  EXPECT_EQ(mesh->vertices()[0], (platform::Vec3{-0.5f, -0.5f, 0.5f}));
  EXPECT_EQ(mesh->vertices()[6], (platform::Vec3{0.5f, 0.5f, -0.5f}));
  for (std::size_t i = 0; i < 8; ++i) {
    // The eight corners are shared between sides, so a normal belongs to a corner, not to a side.
    // 0.5774 is 1 over the square root of 3, rounded: three equal parts of that size give a length
    // of 1.
    const platform::Vec3 v = mesh->vertices()[i], n = mesh->normals()[i];
    // Each normal points out through its corner.
    EXPECT_FLOAT_EQ(n.x, v.x > 0 ? 0.5774f : -0.5774f) << i;
    EXPECT_FLOAT_EQ(n.y, v.y > 0 ? 0.5774f : -0.5774f) << i;
    EXPECT_FLOAT_EQ(n.z, v.z > 0 ? 0.5774f : -0.5774f) << i;
  }
}

TEST(CubemapController, a_face_outside_the_cube_uses_no_rotation_and_draws_no_cube_face) {
  Fixture f("CubemapFixture");
  ASSERT_NE(f.controller, nullptr);
  const auto rs = f.face(7);
  // Other records may still appear for such a face; what must not happen is a write into a cube
  // texture with a face number it does not have.
  for (const RenderRecord& r : rs) EXPECT_NE(r.kind, Kind::CubeFace);
  EXPECT_NEAR(std::fabs(platform::dot(f.controller->cubemapCamera->transform().rotation(), platform::Quat{})), 1.0f,
              1e-6f);
  // The face counter runs 0..5 whatever the scene set it to.
  f.controller->faceToRender = 9;
  f.controller->refreshRate = menu::RefreshRate::Slow;
  f.host->frame(1.0f / 60);
  // The counter starts again at 0 and is not wrapped by remainder, which would turn 9 into 3.
  EXPECT_EQ(f.controller->faceToRender, 0);
}

}  // namespace
