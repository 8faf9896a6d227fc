// The render model's records: GUI passes and their presses, materials shared and own, renders and faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render_model/render_recorder.h"
#include "platform/gui.h"
#include "platform/render.h"

namespace {

using engine::GuiControl;

/// Counts the renders of the camera on its object.
class Hook : public platform::Component, public platform::PostRenderHook {
  AMB_COMPONENT(Hook)
 public:
  // The count rises once for each cube face and once for a plain render, so the cube test below
  // sees 3 and then 4.
  int calls = 0;
  void on_post_render(platform::Camera&) override { ++calls; }
};
AMB_REGISTER_COMPONENT(Hook) {}

// The recorder takes a plain function pointer and a context pointer, so report() is static and
// casts the context back. The context must therefore point to an Outcome.
struct Outcome {
  std::vector<std::pair<std::string, bool>> seen;
  static void report(void* self, const std::string& label, bool pressed) {
    static_cast<Outcome*>(self)->seen.emplace_back(label, pressed);
  }
};

TEST(GuiPass, a_press_lands_on_the_button_with_that_label_in_the_next_pass_only) {
  engine::RenderRecorder rec(".");
  Outcome outcome;
  rec.on_press_outcome = &Outcome::report;
  rec.press_context = &outcome;
  // The press is queued before the pass begins and waits there until a button with this label is
  // drawn.
  rec.press_gui("Car Paint Color");
  rec.begin_gui_pass();
  EXPECT_FALSE(rec.gui_control(GuiControl::Kind::Button, {10, 680, 140, 30}, "Illumination Color"));
  EXPECT_FALSE(rec.gui_control(GuiControl::Kind::Label, {10, 10, 360, 30}, "Car Paint Color"));  // a label is no button
  EXPECT_TRUE(rec.gui_control(GuiControl::Kind::Button, {310, 680, 140, 30}, "Car Paint Color"));
  // The first matching button uses the press up, so an identical one later in the same pass gets
  // false. The label above had the same text but left the press in place.
  EXPECT_FALSE(rec.gui_control(GuiControl::Kind::Button, {310, 680, 140, 30}, "Car Paint Color"));  // once
  rec.end_gui_pass();
  // All four controls are recorded whether they were pressed or not, in the order drawn, so index
  // 2 is the button that took the press.
  ASSERT_EQ(rec.last_gui_count(), 4u);
  EXPECT_EQ(rec.last_gui()[2].text, "Car Paint Color");
  EXPECT_EQ(rec.last_gui()[2].rect, (platform::Rect{310, 680, 140, 30}));
  // The next pass has no press waiting.
  rec.begin_gui_pass();
  EXPECT_FALSE(rec.gui_control(GuiControl::Kind::Button, {310, 680, 140, 30}, "Car Paint Color"));
  rec.end_gui_pass();
  EXPECT_EQ(rec.last_gui_count(), 1u);
  // The outcome is reported once for the press; the second pass had none waiting and adds nothing.
  ASSERT_EQ(outcome.seen.size(), 1u);
  EXPECT_TRUE(outcome.seen[0].second);
}

TEST(GuiPass, a_press_with_no_such_button_is_reported_as_nothing) {
  engine::RenderRecorder rec(".");
  Outcome outcome;
  rec.on_press_outcome = &Outcome::report;
  rec.press_context = &outcome;
  rec.press_gui("Missing");
  rec.begin_gui_pass();
  rec.gui_control(GuiControl::Kind::Button, {0, 0, 1, 1}, "Other");
  rec.end_gui_pass();
  ASSERT_EQ(outcome.seen.size(), 1u);
  // A press that finds no button is still answered, with false, so the caller need not wait for
  // it. It is also gone afterwards and not kept for a later pass.
  EXPECT_EQ(outcome.seen[0], (std::pair<std::string, bool>{"Missing", false}));
}

TEST(Material, unset_properties_read_as_defaults_and_copies_are_independent) {
  platform::Material m;
  EXPECT_EQ(m.get_color("_Color"), (platform::Color{0, 0, 0, 0}));
  EXPECT_EQ(m.get_float("_IllumAmount"), 0.0f);
  EXPECT_EQ(m.get_texture_offset("_MainTex"), (platform::Vec2{0, 0}));
  // An unset scale reads as one while the offset reads as zero, so a texture with neither set is
  // mapped unchanged.
  EXPECT_EQ(m.get_texture_scale("_MainTex"), (platform::Vec2{1, 1}));
  m.set_color("_IllumColor", {1, 0, 0, 1});
  m.set_float("_IllumAmount", 1.2f);
  m.set_texture_offset("_MainTex", {0.25f, 0.5f});
  platform::Material copy(m);
  // Changing the copy must leave the source at 1.2, which fails if the two share their property
  // storage.
  copy.set_float("_IllumAmount", 2.0f);
  EXPECT_FLOAT_EQ(m.get_float("_IllumAmount"), 1.2f);
  EXPECT_EQ(m.get_texture_offset("_MainTex"), (platform::Vec2{0.25f, 0.5f}));
  EXPECT_TRUE(m.has_property("_IllumColor"));
  // Getters cannot tell an unset property from one set to its default, so has_property() is the
  // way to ask.
  EXPECT_FALSE(m.has_property("_BackColor"));
}

TEST(MaterialFiles, a_path_out_of_the_assets_folder_is_refused) {
  engine::RenderRecorder rec(".");
  // The first path goes down one folder and up two, so it ends outside even though it starts with
  // a permitted name. The others climb at once, are absolute, or are empty.
  for (const char* path : {"materials/../../x.json", "../x.json", "/etc/passwd", ""}) {
    std::string error;
    EXPECT_EQ(rec.material(path, error), nullptr) << path;
    EXPECT_NE(error.find("must lie under assets/"), std::string::npos) << path << ": " << error;
  }
  std::string error;
  // A path inside the folder with no file behind it also yields null, so the error text is what
  // separates the two failures.
  EXPECT_EQ(rec.material("materials/none.json", error), nullptr);
  EXPECT_EQ(error, "no material file materials/none.json");
}

class WithEngine : public ::testing::Test {
 protected:
  // create_object() is given no scene, so one has to be active before a test makes its first
  // object.
  WithEngine() { engine_.world().set_active_scene(&engine_.world().add_scene("Test")); }
  engine::Engine engine_{engine::EngineConfig{"."}};
};

TEST_F(WithEngine, a_renderers_own_material_is_copied_from_the_shared_one_once) {
  auto shared = std::make_shared<platform::Material>();
  shared->set_color({1, 1, 1, 1});
  platform::GameObject& a = platform::create_object("A");
  platform::GameObject& b = platform::create_object("B");
  auto& ra = a.add_component<platform::MeshRenderer>();
  auto& rb = b.add_component<platform::MeshRenderer>();
  ra.set_shared_material(shared);
  rb.set_shared_material(shared);
  // The first call makes the renderer's own copy and later calls return that same object, which
  // the equal addresses confirm. A fresh copy per call would lose the colour set next.
  platform::Material& own = ra.material();
  EXPECT_EQ(&own, &ra.material());
  own.set_color({1, 0, 0, 1});
  EXPECT_EQ(rb.shared_material()->color(), (platform::Color{1, 1, 1, 1}));
  // A later change to the shared material reaches b, which still uses it, but not a, whose copy
  // stays red.
  shared->set_color({0, 1, 0, 1});
  EXPECT_EQ(rb.shared_material()->color(), (platform::Color{0, 1, 0, 1}));
  EXPECT_EQ(ra.material().color(), (platform::Color{1, 0, 0, 1}));
}

TEST_F(WithEngine, renders_into_cube_faces_are_recorded_in_mask_order_with_the_post_render_hook) {
  platform::GameObject& o = platform::create_object("Cam");
  auto& cam = o.add_component<platform::Camera>();
  auto& hook = o.add_component<Hook>();
  auto cube = platform::make_cube_render_texture(256, 24);
  platform::RenderTexture flat(64, 64, 0, platform::RenderTextureFormat::RGBAHalf);
  engine_.run_frame(0.02f);
  // A flat texture is refused outright. It leaves no face record and calls no hook, or the counts
  // below would be higher.
  EXPECT_FALSE(cam.render_to_cubemap(flat, 1));
  // Bit n of the mask selects face n, so this mask is 2 + 16 + 1 = 19. Faces are rendered from the
  // lowest bit up, giving 0, 1, 4 however the mask was put together.
  EXPECT_TRUE(cam.render_to_cubemap(*cube, (1 << 1) | (1 << 4) | (1 << 0)));
  std::vector<int> faces;
  for (const auto& r : engine_.render().records())
    if (r.kind == engine::RenderRecord::Kind::CubeFace) faces.push_back(r.face);
  EXPECT_EQ(faces, (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(hook.calls, 3);
  cam.render();
  EXPECT_EQ(hook.calls, 4);
  EXPECT_EQ(cube->width(), 256);
  EXPECT_TRUE(cube->is_cube());
}

TEST_F(WithEngine, global_textures_are_replaced_by_name_and_the_device_answers_its_settings) {
  auto cube = platform::make_cube_render_texture(128, 24);
  platform::Shader::set_global_texture("_Cube", cube);
  EXPECT_TRUE(platform::Shader::global_texture("_Cube").same_as(cube));
  // Names are matched in full, so a name that merely begins with "_Cube" finds nothing.
  EXPECT_TRUE(platform::Shader::global_texture("_CubeHDR").empty());
  auto other = platform::make_cube_render_texture(64, 24);
  platform::Shader::set_global_texture("_Cube", other);
  EXPECT_TRUE(platform::Shader::global_texture("_Cube").same_as(other));
  EXPECT_EQ(platform::RenderDevice::shader_level(), 45);
  // The flag is read when a format is asked about, so a change shows at once. It affects the
  // half-float format and leaves RGBA8 supported.
  engine_.render().device().half_float_textures = false;
  EXPECT_FALSE(platform::RenderDevice::supports_format(platform::RenderTextureFormat::RGBAHalf));
  EXPECT_TRUE(platform::RenderDevice::supports_format(platform::RenderTextureFormat::RGBA8));
}

}  // namespace
