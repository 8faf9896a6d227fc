// Tweens on widgets: game or real time, and they die with their target.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/tween/tweener.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tests/engine/core/core_test_support.h"

namespace {

// Runs tweens through whole engine frames and checks what they leave on their targets. The fixture
// builds an engine over a temporary asset root, an active scene and one activated object carrying
// an Image. Tests start tweens through platform::tween and move them forward only by calling
// e.run_frame with a fixed step, so elapsed time is the frame count times 1/60 s.
struct TweenFixture : testing::Test {
  TweenFixture() : e({assets.root()}) {
    scene = &e.world().add_scene("Test");
    e.world().set_active_scene(scene);
    bar = &e.world().create("Bar", *scene, nullptr);
    image = static_cast<platform::Image*>(&e.world().add_component(*bar, std::make_unique<platform::Image>()));
    e.world().activate(*bar);
  }
  test::TempAssets assets;
  engine::Engine e;
  engine::SceneRecord* scene;
  platform::GameObject* bar;
  platform::Image* image;
};

TEST_F(TweenFixture, paused_game_holds_game_time_tweens_but_not_unscaled_ones) {
  image->fill_amount = 0;
  platform::TweenOptions game{.duration = 1.0f, .ease = platform::Ease::Linear};
  platform::TweenOptions real = game;
  real.unscaled_time = true;
  platform::Text& text = bar->add_component<platform::Text>();
  text.color.a = 0;
  platform::tween::fill(*image, 1.0f, game);
  platform::tween::fade(text, 1.0f, real);
  // Thirty frames of 1/60 s make 0.5 s of real time, half of the linear one-second fade, hence
  // alpha 0.5. The game-time fill gets 0 s.
  e.clock().time_scale = 0;
  for (int i = 0; i < 30; ++i) e.run_frame(1.0f / 60);
  EXPECT_FLOAT_EQ(image->fill_amount, 0.0f);
  EXPECT_NEAR(text.color.a, 0.5f, 1e-4);
}

TEST_F(TweenFixture, completion_runs_once_at_the_end) {
  int done = 0;
  platform::TweenOptions o{.duration = 0.5f};
  o.on_complete = [&] { ++done; };
  platform::tween::scale(bar->transform(), {2, 2, 2}, o);
  // One second of frames for a 0.5 s tween: the second half would expose a repeated callback.
  for (int i = 0; i < 60; ++i) e.run_frame(1.0f / 60);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(bar->transform().local_scale().x, 2.0f);
}

TEST_F(TweenFixture, destroying_the_target_kills_its_tweens) {
  int completed = 0;
  platform::TweenOptions o{.duration = 0.5f};
  o.on_complete = [&] { ++completed; };
  platform::TweenHandle fill = platform::tween::fill(*image, 0.0f, o);
  platform::TweenHandle grow = platform::tween::scale(bar->transform(), {2, 2, 2}, o);
  ASSERT_TRUE(platform::tween::is_active(fill));
  // From here bar and image dangle, so only the handles and the engine may be used.
  platform::destroy_now(bar);
  EXPECT_FALSE(platform::tween::is_active(fill));
  EXPECT_FALSE(platform::tween::is_active(grow));
  // Past the end: killed tweens neither write to the gone widget nor complete.
  for (int i = 0; i < 60; ++i) e.run_frame(1.0f / 60);
  EXPECT_EQ(e.tweens().active_count(), 0u);
  EXPECT_EQ(completed, 0);
}

}  // namespace
