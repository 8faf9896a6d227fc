// The game drawn in a real window (Xvfb, Mesa's software GL): every production scene shows
// something, the HUD's texts and the minimap have their pixels, a click presses the button under
// it, the on-screen pedals give way to the keyboard, the paint changer's GUI is drawn and clicked,
// and a steady frame's draw list touches no heap.
//
// This file replaces the global allocation functions for the whole test program; they only count
// while a test asks them to.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <set>

#include "app/game_host.h"
#include "engine/core/world.h"
#include "engine/render/cubemap_gl.h"
#include "engine/render/draw_list.h"
#include "engine/render_model/render_recorder.h"
#include "engine/render_model/render_sink.h"
#include "engine/window/game_window.h"
#include "engine/window/input_arbiter.h"
#include "menu/change_colors.h"
#include "menu/cubemap_controller.h"
#include "platform/image.h"
#include "platform/object.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "tests/support/temp_folder.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
void* counted(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a + (size == 0 ? a : 0))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using platform::Rect;

engine::GameWindow* g_window = nullptr;

class GameWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    static engine::GameWindow window;
    std::string error;
    engine::WindowOptions options;
    options.vsync = false;
    if (window.open(options, {}, error)) g_window = &window;
    else ADD_FAILURE() << "no window: " << error;
  }

  void SetUp() override {
    if (!g_window) GTEST_SKIP() << "no display (the window tests run through tools/window-test.sh)";
  }
  void TearDown() override {
    if (host_) host_->stop();
  }

  // A host on a fresh data folder, its first scene loaded and run for a few frames.
  void start(const std::string& scene, const std::filesystem::path& assets = AMB_ASSETS_DIR, int frames = 30,
             std::initializer_list<std::pair<const char*, int>> store = {}) {
    app::HostConfig config;
    config.assets_dir = assets;
    config.data_dir = data_.path();
    host_ = std::make_unique<app::GameHost>(config);
    for (const auto& [key, value] : store) platform::SettingsStore::set_int(key, value);
    ASSERT_TRUE(host_->start(scene)) << scene;
    run(frames);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      g_window->pump(host_->engine(), true);
      host_->frame(1.0f / 60.0f);
      draw(i + 1 == frames);
    }
  }
  void draw(bool keep_picture = true) {
    g_window->render(host_->engine(), 1);
    if (!keep_picture) {
      g_window->present();
      return;
    }
    picture_ = std::make_unique<platform::Texture>();
    // The picture as the player sees it, read back before the frame is shown.
    ASSERT_TRUE(g_window->read_frame(*picture_));
    g_window->present();
  }
  const engine::UiItem* item(const std::string& path, engine::UiItem::Kind kind) const {
    for (const engine::UiItem& i : g_window->draw_list().ui)
      if (i.kind == kind && i.object && platform::object_path(*i.object) == path) return &i;
    return nullptr;
  }
  struct Rgb {
    int r, g, b;
  };
  Rgb pixel(int x, int y) const {
    const auto px = picture_->pixels();
    const std::size_t i = (static_cast<std::size_t>(y) * picture_->width() + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // Pixels inside r (window pixels) that pass the test.
  template <class Fn>
  int count_in(Rect r, Fn&& fn) const {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(picture_->height(), static_cast<int>(r.y + r.height)); ++y)
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(picture_->width(), static_cast<int>(r.x + r.width)); ++x)
        if (fn(pixel(x, y))) ++n;
    return n;
  }
  // Mean colour of the pixels inside r, 0..255.
  platform::Color mean_on_screen(Rect r) const {
    double red = 0, green = 0, blue = 0;
    int n = 0;
    count_in(r, [&](Rgb p) {
      red += p.r, green += p.g, blue += p.b, ++n;
      return true;
    });
    return {static_cast<float>(red / n), static_cast<float>(green / n), static_cast<float>(blue / n), 1};
  }
  int distinct_colours() const {
    std::set<int> seen;
    for (int y = 0; y < picture_->height(); y += 4)
      for (int x = 0; x < picture_->width(); x += 4) {
        const Rgb p = pixel(x, y);
        seen.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
      }
    return static_cast<int>(seen.size());
  }
  void click(platform::Vec2 at) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<int>(at.x);
      e.button.y = static_cast<int>(at.y);
      e.button.windowID = SDL_GetWindowID(g_window->window().handle());
      SDL_PushEvent(&e);
    }
    run(1);
  }
  bool active(const std::string& path) {
    bool found = false;
    host_->engine().world().visit([&](platform::GameObject& o) {
      if (platform::object_path(o) == path) found = o.active_in_hierarchy();
      return !found;
    });
    return found;
  }

  test::TempFolder data_;
  std::unique_ptr<app::GameHost> host_;
  std::unique_ptr<platform::Texture> picture_;
  std::string error_;
};

TEST_F(GameWindowTest, every_production_scene_draws_a_picture_with_content) {
  for (const char* scene : {"Splash", "MainMenu", "GamePlay"}) {
    start(scene);
    EXPECT_GT(distinct_colours(), 8) << scene << " looks blank";
    EXPECT_FALSE(g_window->draw_list().cameras.empty()) << scene;
    host_->stop();
    host_.reset();
  }
}

TEST_F(GameWindowTest, mission_timer_shows_its_digits) {
  start("GamePlay", AMB_ASSETS_DIR, 120, {{"LevelNo", 0}});
  const engine::UiItem* timer = item("/Canvas/Timer", engine::UiItem::Kind::Text);
  ASSERT_NE(timer, nullptr) << "the timer is not drawn";
  // The timer's text is black on its light backing: many dark pixels inside its rectangle.
  const int dark = count_in(timer->rect, [](Rgb p) { return p.r < 80 && p.g < 80 && p.b < 80; });
  EXPECT_GT(dark, 150) << "no text pixels in the timer's area";
  EXPECT_GT(timer->rect.y, -1.0f);
  EXPECT_LT(timer->rect.y + timer->rect.height, 721.0f) << "the timer lies off the screen";
}

TEST_F(GameWindowTest, minimap_camera_draws_the_route_into_the_minimap) {
  start("Minimap", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 3);
  const engine::UiItem* map = item("/Canvas/Minimap", engine::UiItem::Kind::Offscreen);
  ASSERT_NE(map, nullptr);
  const auto magenta = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b > 200; };
  EXPECT_GT(count_in(map->rect, magenta), 200) << "the route's colour is missing from the minimap";
  // The main camera looks away from the route: the map camera draws only into the minimap. A group
  // at alpha 0 hides what it holds.
  const Rect rest{0, 300, 1280, 420};
  EXPECT_EQ(count_in(rest, magenta), 0);
  EXPECT_EQ(count_in({540, 310, 200, 100}, [](Rgb p) { return p.r > 200 && p.g < 50 && p.b < 50; }), 0);
}

TEST_F(GameWindowTest, click_on_a_button_runs_its_listener) {
  // A returning player: the language was chosen, so its panel does not cover the garage.
  start("MainMenu", AMB_ASSETS_DIR, 30, {{"Onetime", 1}, {"isLanguageSelected", 1}});
  ASSERT_FALSE(active("/Canvas/LevelSelection"));
  const engine::UiItem* play = nullptr;
  for (const engine::UiItem& i : g_window->draw_list().ui)
    if (i.object && platform::object_path(*i.object) == "/Canvas/Store/SelectBtn" && i.kind != engine::UiItem::Kind::Text)
      play = &i;
  ASSERT_NE(play, nullptr) << "the play button is not drawn";
  // A click beside it does nothing; on it, the listener opens the level selection.
  click({play->rect.x - 40, play->rect.y + play->rect.height + 40});
  EXPECT_FALSE(active("/Canvas/LevelSelection"));
  const Rect r = play->rect;
  click({r.x + r.width / 2, r.y + r.height / 2});
  EXPECT_TRUE(active("/Canvas/LevelSelection"));
  EXPECT_EQ(platform::selected_object() ? platform::object_path(*platform::selected_object()) : "",
            "/Canvas/Store/SelectBtn");
}

TEST_F(GameWindowTest, on_screen_pedals_go_away_for_a_key_and_come_back_for_a_click) {
  start("GamePlay", AMB_ASSETS_DIR, 10, {{"LevelNo", 0}});
  ASSERT_TRUE(active("/Canvas/Controls/Accelerate"));
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&e);
  }
  run(2);
  EXPECT_FALSE(active("/Canvas/Controls/Accelerate"));
  EXPECT_FALSE(active("/Canvas/Controls/Left"));
  // A click anywhere, on no button at all, is the pointer in use again.
  click({640, 100});
  run(1);
  EXPECT_TRUE(active("/Canvas/Controls/Accelerate"));
  EXPECT_TRUE(active("/Canvas/Controls/Left"));
}

TEST_F(GameWindowTest, steady_mission_frame_builds_its_draw_list_without_the_heap) {
  start("GamePlay", AMB_ASSETS_DIR, 60, {{"LevelNo", 0}});
  engine::DrawListBuilder builder;
  engine::DrawList list;
  engine::Engine& eng = host_->engine();
  builder.build(eng.world(), eng.clock(), 1280, 720, 0.5f, list);
  builder.build(eng.world(), eng.clock(), 1280, 720, 0.5f, list);
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 10; ++i) builder.build(eng.world(), eng.clock(), 1280, 720, 0.5f, list);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(list.meshes.size(), 10u);
}

// ---- The paint changer's immediate-mode GUI, drawn over the garage ----

class GuiOverlayWindowTest : public GameWindowTest {
 protected:
  static void SetUpTestSuite() {
    if (!g_window) GameWindowTest::SetUpTestSuite();
  }
  void start_garage() { start("MainMenu", AMB_ASSETS_DIR, 3, {{"Onetime", 1}, {"isLanguageSelected", 1}}); }
  const engine::GuiItem* gui(const std::string& text) const {
    const engine::DrawList& list = g_window->draw_list();
    for (std::size_t i = 0; i < list.gui_count; ++i)
      if (list.gui_slots[i].text == text) return &list.gui_slots[i];
    return nullptr;
  }
  menu::ChangeColors* changer() const {
    menu::ChangeColors* found = nullptr;
    host_->engine().world().visit([&](platform::GameObject& o) {
      found = o.get_component<menu::ChangeColors>();
      return found == nullptr;
    });
    return found;
  }
  // The garage keeps its own buttons clear of the overlay's row; to show that the overlay takes a click
  // alone, a test slides a widget back under it.
  void move_widget_down_to(const std::string& name, float y) const {
    host_->engine().world().visit([&](platform::GameObject& o) {
      if (o.name() != name) return true;
      if (auto* rect = o.get_component<platform::RectTransform>()) rect->anchored_position.y = y;
      return false;
    });
  }
};

TEST_F(GuiOverlayWindowTest, paint_changer_texts_show_at_their_rectangles_and_build_without_the_heap) {
  start_garage();
  // The window is the screen the GUI pass lays out on: its rectangles are window pixels.
  struct Case {
    const char* text;
    Rect rect;
    int min_light;
  };
  for (const Case& c : {Case{"Illumination More/Less", {10, 680, 140, 30}, 40},
                        Case{"Car Paint Color", {310, 680, 140, 30}, 40},
                        Case{"Press Right-click to Rotate Camera(Scroll wheel to Zoom)", {10, 10, 360, 30}, 80}}) {
    SCOPED_TRACE(c.text);
    const engine::GuiItem* g = gui(c.text);
    ASSERT_NE(g, nullptr) << "not drawn";
    EXPECT_EQ(g->rect.x, c.rect.x);
    EXPECT_EQ(g->rect.y, c.rect.y);
    EXPECT_EQ(g->rect.width, c.rect.width);
    // Light grey or white letters; nothing else in the garage there is that light.
    EXPECT_GT(count_in(c.rect, [](Rgb p) { return p.r > 190 && p.g > 190 && p.b > 190; }), c.min_light);
  }
  // A button's box is dark over the yellow widget below it, and lighter while the mouse is over it.
  const Rect top_of_box{200, 682, 80, 4};
  EXPECT_GT(count_in(top_of_box, [](Rgb p) { return p.r < 110 && p.g < 110; }), 300);
  const float plain = mean_on_screen(top_of_box).r;
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 230;
  move.motion.y = 695;
  move.motion.windowID = SDL_GetWindowID(g_window->window().handle());
  SDL_PushEvent(&move);
  run(1);
  EXPECT_GT(mean_on_screen(top_of_box).r, plain + 15) << "no hover look";

  engine::DrawListBuilder builder;
  engine::DrawList list;
  engine::Engine& eng = host_->engine();
  const engine::RenderRecorder& rec = eng.render();
  const auto build = [&] {
    builder.build(eng.world(), eng.clock(), 1280, 720, 1, list);
    builder.add_gui(rec.last_gui().data(), rec.last_gui_count(), 1280, 720, {true, {380, 695}, true}, list);
  };
  build();
  build();
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 10; ++i) build();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(list.gui_count, 4u);
}

TEST_F(GuiOverlayWindowTest, click_on_a_paint_button_changes_the_paint_and_not_the_widget_below) {
  start_garage();
  menu::ChangeColors* cc = changer();
  ASSERT_NE(cc, nullptr);
  ASSERT_TRUE(cc->carpaint);
  // A press while the paint still fades does nothing: wait until it wears the first pair.
  for (int i = 0; i < 300 && !menu::colors_equal(cc->carpaint->get_color("_Color"), cc->front1); ++i) run(1);
  ASSERT_TRUE(menu::colors_equal(cc->carpaint->get_color("_Color"), cc->front1));
  const engine::GuiItem* paint = gui("Car Paint Color");
  ASSERT_NE(paint, nullptr);
  const platform::Vec2 at{paint->rect.x + paint->rect.width / 2, paint->rect.y + paint->rect.height / 2};
  // With the garage's "rate us" and "privacy" buttons under the overlay, the overlay takes the click alone.
  move_widget_down_to("RateUs", -320);
  move_widget_down_to("PrivacyPolicy", -320);
  run(1);
  ASSERT_NE(engine::InputArbiter::button_at(g_window->draw_list(), at), nullptr);
  click(at);
  EXPECT_TRUE(menu::colors_equal(cc->colorPaint, cc->front2));
  EXPECT_TRUE(menu::colors_equal(cc->backcolorPaint, cc->back2));
  EXPECT_TRUE(host_->device().urls().empty()) << "the widget below was pressed too";
  run(20);
  const platform::Color now = cc->carpaint->get_color("_Color");
  EXPECT_LT(now.b, 0.5f) << "the paint does not fade towards the second pair";
  // Beside it, still on the widget, the click is the widget's again.
  click({paint->rect.x + paint->rect.width + 6, at.y});
  EXPECT_TRUE(menu::colors_equal(cc->colorPaint, cc->front2));
  EXPECT_EQ(host_->device().urls().size(), 1u);

  // A finger's tap presses a GUI button as the mouse does.
  const engine::GuiItem* glow = gui("Illumination Color");
  ASSERT_NE(glow, nullptr);
  ASSERT_FALSE(cc->lerpColors);
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = (glow->rect.x + glow->rect.width / 2) / 1280.0f;
    e.tfinger.y = (glow->rect.y + glow->rect.height / 2) / 720.0f;
    SDL_PushEvent(&e);
  }
  run(1);
  EXPECT_TRUE(cc->lerpColors);
  EXPECT_EQ(host_->device().urls().size(), 1u) << "the privacy button below was pressed too";
}

// ---- The garage's reflection cube, drawn on GL ----

struct FacePixels {
  std::vector<std::uint8_t> px;
  int side = 0;
  // Mean colour of the texels with s in [s0, s1) and t in [t0, t1) (fractions of the side); an
  // encoded face is decoded first, as the paint decodes it.
  platform::Color mean(float s0, float s1, float t0, float t1, bool encoded, bool gamma = true) const {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int t = static_cast<int>(t0 * side); t < static_cast<int>(t1 * side); ++t)
      for (int s = static_cast<int>(s0 * side); s < static_cast<int>(s1 * side); ++s) {
        const std::size_t i = (static_cast<std::size_t>(t) * side + s) * 4;
        double k = encoded ? px[i + 3] / 255.0 * 8.0 / 255.0 : 1.0 / 255.0;
        double cr = px[i] * k, cg = px[i + 1] * k, cb = px[i + 2] * k;
        if (encoded && gamma) cr *= cr, cg *= cg, cb *= cb;  // the gamma pass stored square roots
        r += cr, g += cg, b += cb, ++n;
      }
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1};
  }
};

class ReflectionWindowTest : public GameWindowTest {
 protected:
  // The one window of the program, shared with the suite above.
  static void SetUpTestSuite() {
    if (!g_window) GameWindowTest::SetUpTestSuite();
  }
  menu::CubemapController* probe() const {
    platform::GameObject* o = platform::find_with_tag("ReflectionProbe");
    return o ? o->get_component<menu::CubemapController>() : nullptr;
  }
  FacePixels face(const platform::RenderTexture& cube, int f) const {
    FacePixels p;
    p.side = cube.width();
    EXPECT_TRUE(g_window->reflections()->read_back(cube, f, p.px)) << "face " << f << " was never drawn";
    if (p.px.empty()) p.px.assign(static_cast<std::size_t>(p.side) * p.side * 4, 0);
    return p;
  }
};

// The fixture: a dark painted box with the probe inside, a glowing red wall behind the camera
// (-Z), a floor green where x > 0 and blue where x < 0. A cube face stores direction (x, y, z) at
// the GL cube map's texel for it: on -Y, s grows towards +x; on +X, t grows downwards.
TEST_F(ReflectionWindowTest, cube_faces_hold_the_surroundings_the_right_way_round) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 6);
  menu::CubemapController* c = probe();
  ASSERT_TRUE(c && c->enabled()) << "the probe did not start";
  ASSERT_TRUE(c->cubemapLdr && c->cubemap && c->cubemapBlur);

  struct Case {
    const platform::RenderTexture* cube;
    bool encoded;
    const char* name;
  };
  for (const Case& k : {Case{c->cubemapLdr.get(), false, "_Cube"}, Case{c->cubemap.get(), true, "_CubeHDR"},
                        Case{c->cubemapBlur.get(), true, "_CubeBlurHDR"}}) {
    SCOPED_TRACE(k.name);
    // Behind the camera: the red wall, brighter than white in the encoded cubes.
    const platform::Color wall = face(*k.cube, 5).mean(0.3f, 0.7f, 0.3f, 0.7f, k.encoded);
    EXPECT_GT(wall.r, k.encoded ? 1.2f : 0.9f);
    EXPECT_LT(wall.g, 0.1f);
    // Below: green on the +x half, blue on the -x half.
    const FacePixels down = face(*k.cube, 3);
    const platform::Color plus_x = down.mean(0.7f, 0.95f, 0.3f, 0.7f, k.encoded);
    const platform::Color minus_x = down.mean(0.05f, 0.3f, 0.3f, 0.7f, k.encoded);
    EXPECT_GT(plus_x.g, plus_x.b + 0.2f);
    EXPECT_GT(minus_x.b, minus_x.g + 0.2f);
    // Towards +x: the green floor where t > 0.5 (downwards), black above. (A blurred face shows only
    // the middle of its face, magnified, which does not reach down to the floor.)
    if (k.cube != c->cubemapBlur.get()) {
      const FacePixels east = face(*k.cube, 0);
      EXPECT_GT(east.mean(0.2f, 0.8f, 0.8f, 1.0f, k.encoded).g, east.mean(0.2f, 0.8f, 0.0f, 0.2f, k.encoded).g + 0.2f);
    }
    // Up: nothing there but the scene camera's black background.
    const platform::Color up = face(*k.cube, 2).mean(0, 1, 0, 1, k.encoded);
    EXPECT_LT(up.r + up.g + up.b, 0.05f);
  }
}

TEST_F(ReflectionWindowTest, paint_shows_the_reflected_wall_and_loses_it_when_the_probe_is_off) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 8);
  ASSERT_TRUE(probe() && probe()->enabled());
  // The box's face looking at the camera mirrors what lies behind the camera: the red wall.
  const Rect front{600, 320, 80, 80};
  const platform::Color lit = mean_on_screen(front);
  EXPECT_GT(lit.r, lit.g + 60) << "no red reflected in the paint";
  EXPECT_GT(lit.r, lit.b + 60);
  // Disabled, the probe publishes its blank cube: the dark paint is left grey.
  probe()->set_enabled(false);
  run(2);
  const platform::Color plain = mean_on_screen(front);
  EXPECT_LT(plain.r, lit.r - 50);
  EXPECT_NEAR(plain.r, plain.g, 12);
}

TEST_F(ReflectionWindowTest, linear_colour_space_encodes_the_colour_itself) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 2);
  menu::CubemapController* c = probe();
  ASSERT_TRUE(c && c->enabled());
  c->colorSpace = menu::ColorSpace::Linear;
  run(6);  // every face again, through encode pass 1
  // The glowing wall is about 2.1 bright: stored as is, not as its square root (about 1.45).
  const platform::Color wall = face(*c->cubemap, 5).mean(0.3f, 0.7f, 0.3f, 0.7f, true, false);
  EXPECT_GT(wall.r, 1.8f);
  EXPECT_LT(wall.r, 2.6f);
  // The paint decodes it as written: still the wall's red, not its square.
  const platform::Color lit = mean_on_screen({600, 320, 80, 80});
  EXPECT_GT(lit.r, lit.g + 60);
}

// The window folds a face's copies (smoothing, darkening, encoding, the two quads) into fewer
// passes; what the cubes get must be what running each copy on its own gives. Read back, the
// intermediate images run their copies then, one at a time: a cube face holds them upside down.
TEST_F(ReflectionWindowTest, folded_face_passes_match_the_copies_run_one_by_one) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 2);
  menu::CubemapController* c = probe();
  ASSERT_TRUE(c && c->enabled());
  auto centre_below = [&] {
    const platform::Color m = face(*c->cubemapLdr, 3).mean(0.4f, 0.6f, 0.4f, 0.6f, false);
    return m.r + m.g + m.b;
  };
  const float centre_before = centre_below();
  ASSERT_GT(centre_before, 0.1f);
  c->shadowed = true;
  c->render_face(3);  // the downward face: smoothed, then darkened towards its middle
  struct Case {
    const platform::RenderTexture* image;
    const platform::RenderTexture* cube;
    const char* name;
  };
  for (const Case& k : {Case{c->rtHdr.get(), c->cubemapLdr.get(), "plain"},
                        Case{c->rtEncode.get(), c->cubemap.get(), "encoded"}}) {
    SCOPED_TRACE(k.name);
    const FacePixels in_cube = face(*k.cube, 3);
    FacePixels image;
    image.side = k.image->width();
    ASSERT_TRUE(g_window->reflections()->read_back(*k.image, -1, image.px));
    ASSERT_EQ(image.side, in_cube.side);
    int worst = 0;
    const auto side = static_cast<std::size_t>(image.side);
    for (std::size_t t = 0; t < side; ++t)
      for (std::size_t x = 0; x < side * 4; ++x)
        worst = std::max(worst, std::abs(int{image.px[t * side * 4 + x]} - int{in_cube.px[(side - 1 - t) * side * 4 + x]}));
    EXPECT_LE(worst, 2);
  }
  // The darkening is there: the floor straight below is darker than before.
  EXPECT_LT(centre_below(), centre_before * 0.6f);
}

// Every call goes to both: one set of reflection targets leaves settled repeats undrawn, the
// other draws every face.
class BothSinks final : public engine::RenderSink {
 public:
  BothSinks(engine::RenderSink& a, engine::RenderSink& b) : a_(a), b_(b) {}
  void camera_render(const platform::Camera& c) override {
    a_.camera_render(c);
    b_.camera_render(c);
  }
  void cube_face(const platform::Camera& c, platform::RenderTexture& cube, int face) override {
    a_.cube_face(c, cube, face);
    b_.cube_face(c, cube, face);
  }
  void blit(const platform::TextureRef& source, platform::RenderTexture* target, const platform::Material* material,
            int pass) override {
    a_.blit(source, target, material, pass);
    b_.blit(source, target, material, pass);
  }
  void quad(const platform::Material& material, int pass, float inset) override {
    a_.quad(material, pass, inset);
    b_.quad(material, pass, inset);
  }

 private:
  engine::RenderSink &a_, &b_;
};

// While the garage holds still its faces repeat and are not drawn again; whatever then changes,
// and at whatever point of the cycle, every cube face must hold what drawing every face gives.
TEST_F(ReflectionWindowTest, faces_left_undrawn_as_repeats_hold_what_drawing_every_face_gives) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 0);
  menu::CubemapController* c = probe();
  ASSERT_TRUE(c && c->enabled());
  engine::CubemapGl skipping, every_face;
  std::string error;
  ASSERT_TRUE(skipping.init(error)) << error;
  ASSERT_TRUE(every_face.init(error)) << error;
  every_face.set_skip_repeats(false);
  BothSinks both(skipping, every_face);
  engine::RenderSink* const before = engine::render_sink();
  engine::set_render_sink(&both);
  struct Restore {
    engine::RenderSink* sink;
    ~Restore() { engine::set_render_sink(sink); }
  } restore{before};

  auto renderer = [&](const char* name) -> platform::MeshRenderer& {
    platform::MeshRenderer* found = nullptr;
    host_->engine().world().visit([&](platform::GameObject& o) {
      if (o.name() == name) found = o.get_component<platform::MeshRenderer>();
      return !found;
    });
    EXPECT_TRUE(found) << name;
    return *found;
  };
  struct Change {
    int frame;
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {31, "the wall dims", [&] { renderer("RedWall").material().set_float("_IllumAmount", 1.2f); }},
      {53, "a floor moves", [&] { renderer("GreenFloor").transform().set_local_position({12, -9, 0}); }},
      {77, "a floor turns red", [&] { renderer("BlueFloor").color = {0.8f, 0.1f, 0.1f, 1}; }},
      {100, "shadowed and linear", [&] {
         c->shadowed = true;
         c->colorSpace = menu::ColorSpace::Linear;
       }},
      {124, "one face a frame", [&] { c->refreshRate = menu::RefreshRate::Slow; }},
      {170, "four faces a frame", [&] { c->refreshRate = menu::RefreshRate::Fast; }},
      {196, "every face each frame", [&] { c->refreshRate = menu::RefreshRate::VeryFast; }},
      {220, "paused", [&] { c->stopUpdate = true; }},
      {228, "the floor moves while paused", [&] { renderer("GreenFloor").transform().set_local_position({9, -10, 0}); }},
      {236, "resumed at two faces a frame", [&] {
         c->stopUpdate = false;
         c->refreshRate = menu::RefreshRate::Medium;
       }},
      {259, "the wall glows again", [&] { renderer("RedWall").material().set_float("_IllumAmount", 2.0f); }},
  };
  std::size_t next = 0;
  std::vector<std::uint8_t> a, b;
  for (int frame = 0; frame < 290; ++frame) {
    const char* last = "nothing yet";
    if (next < std::size(changes) && changes[next].frame == frame) {
      changes[next].make();
      last = changes[next++].what;
    }
    host_->frame(1.0f / 60.0f);  // the window's own passes play no part here
    skipping.end_frame(frame + 1);
    every_face.end_frame(frame + 1);
    for (const platform::RenderTexture* cube : {c->cubemapLdr.get(), c->cubemap.get(), c->cubemapBlur.get()})
      for (int f = 0; f < 6; ++f) {
        ASSERT_TRUE(skipping.read_back(*cube, f, a));
        ASSERT_TRUE(every_face.read_back(*cube, f, b));
        ASSERT_TRUE(a == b) << "frame " << frame << ", face " << f << " of a " << cube->width()
                            << " cube, after: " << last;
      }
  }
  EXPECT_GT(skipping.stats().skipped, 100) << "repeats were drawn";
  EXPECT_GT(skipping.stats().replayed, 0) << "no change came mid-cycle";
  EXPECT_EQ(every_face.stats().skipped, 0);
}

// A camera that clears only depth draws over what the batch before left in its target. After
// repeats were left out, the next change must find that target as if every batch had been drawn,
// whichever batch of the cycle it comes after.
TEST_F(ReflectionWindowTest, a_change_after_left_out_repeats_finds_the_images_each_batch_left) {
  for (const int change_at : {40, 41}) {
    SCOPED_TRACE(change_at);
    start("Repeats", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 0);
    platform::GameObject* eye_object = nullptr;
    host_->engine().world().visit([&](platform::GameObject& o) {
      if (o.name() == "Eye") eye_object = &o;
      return !eye_object;
    });
    ASSERT_TRUE(eye_object);
    platform::Camera& eye = *eye_object->get_component<platform::Camera>();
    eye.target_texture = std::make_shared<platform::RenderTexture>(64, 64, 24, platform::RenderTextureFormat::RGBA8);
    eye.target_texture->create();
    const auto cube = platform::make_cube_render_texture(64, 24, platform::RenderTextureFormat::Default);
    cube->create();
    const auto show = std::make_shared<platform::Material>(engine::render_recorder().shader("Hidden/CubemapQuad"));
    show->set_texture("_MainTex", eye.target_texture);

    engine::CubemapGl skipping, every_face;
    std::string error;
    ASSERT_TRUE(skipping.init(error)) << error;
    ASSERT_TRUE(every_face.init(error)) << error;
    every_face.set_skip_repeats(false);
    std::vector<std::uint8_t> a, b;
    for (int frame = 0; frame < change_at + 2; ++frame) {
      // Red into face 0, green into face 1, in turn; then nothing new, shown on faces 2 and 3.
      const bool before = frame < change_at;
      eye.culling_mask = before ? 1 << (1 + frame % 2) : 0;
      const int face = before ? frame % 2 : 2 + frame - change_at;
      for (engine::CubemapGl* gl : {&skipping, &every_face}) {
        gl->camera_render(eye);
        gl->cube_face(eye, *cube, face);
        gl->quad(*show, 0, 0);
        gl->end_frame(frame + 1);
      }
      if (frame < 2) continue;
      for (int f = 0; f < (before ? 2 : face + 1); ++f) {
        ASSERT_TRUE(skipping.read_back(*cube, f, a));
        ASSERT_TRUE(every_face.read_back(*cube, f, b));
        ASSERT_TRUE(a == b) << "frame " << frame << ", face " << f;
      }
    }
    EXPECT_GT(skipping.stats().skipped, 10);
    // What the last red or green left is what the still camera shows.
    FacePixels shown;
    shown.side = cube->width();
    ASSERT_TRUE(skipping.read_back(*cube, 2, shown.px));
    const platform::Color c = shown.mean(0.25f, 0.75f, 0.25f, 0.75f, false);
    const bool green_last = change_at % 2 == 0;
    EXPECT_GT(green_last ? c.g : c.r, 2 * (green_last ? c.r : c.g) + 0.02f);
    host_->stop();
  }
}

// The probe sits inside the car: its body shows nothing to the faces (only the backs of its
// sides), so a paint fading on it is no change to draw.
TEST_F(ReflectionWindowTest, paint_fading_around_the_probe_leaves_the_repeats_undrawn) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 30);
  platform::MeshRenderer* car = nullptr;
  host_->engine().world().visit([&](platform::GameObject& o) {
    if (o.name() == "Car") car = o.get_component<platform::MeshRenderer>();
    return !car;
  });
  ASSERT_TRUE(car);
  engine::CubemapGl& gl = *g_window->reflections();
  const long skipped = gl.stats().skipped;
  for (int i = 0; i < 20; ++i) {
    car->material().set_color({0.1f + 0.04f * static_cast<float>(i), 0.1f, 0.1f, 1});
    run(1);
  }
  EXPECT_EQ(gl.stats().skipped - skipped, 20);
}

TEST_F(ReflectionWindowTest, drawing_a_face_on_gl_allocates_nothing) {
  start("Showcase", std::filesystem::path(AMB_TEST_FIXTURES) / "window", 6);
  menu::CubemapController* c = probe();
  ASSERT_TRUE(c && c->enabled());
  for (int f = 0; f < 6; ++f) c->render_face(f);  // every target and buffer exists now
  g_allocations = 0;
  g_counting = true;
  for (int round = 0; round < 3; ++round)
    for (int f = 0; f < 6; ++f) c->render_face(f);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
