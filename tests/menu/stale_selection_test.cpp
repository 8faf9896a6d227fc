// The selected control never outlives its scene: a menu reloaded through the loading screen starts
// with nothing selected, so a level pick that arrives then reads no freed button.
#include <gtest/gtest.h>

#include "app/game_host.h"
#include "core/loading_manager.h"
#include "menu/menu_manager.h"
#include "platform/audio.h"
#include "platform/car_controller.h"
#include "platform/ui.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the real MainMenu scene in a GameHost to check what happens to the selected control when
// its object or the whole run goes away. Each test builds its host from a configuration pointing
// at the source tree's assets and a temporary data folder, starts the scene and runs a frame
// before reading Menu_Manager::instance. The selection, audio listener and car settings are
// reached through free or static functions, not through a host, so they could carry over from one
// host to the next.
app::HostConfig menu_config(const std::filesystem::path& data) {
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data;
  return config;
}

void press(platform::GameObject& o) {
  // What a tap does: the control becomes the selected one, then its listeners run.
  platform::set_selected_object(&o);
  o.get_component<platform::Button>()->invoke_press();
}

TEST(StaleSelection, level_pick_after_the_menu_reloads_through_the_loading_screen_reads_no_freed_button) {
  test::TempFolder data;
  app::GameHost host(menu_config(data.path()));
  ASSERT_TRUE(host.start("MainMenu"));
  host.frame(0.02f);
  menu::Menu_Manager* menu = menu::Menu_Manager::instance;
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->LevelBtn.empty());
  // This reference and the menu pointer belong to the first menu. The reload below replaces that
  // scene, so the later checks go back to Menu_Manager::instance and never use either again.
  platform::GameObject& level_one = *menu->LevelBtn[0];
  press(level_one);
  ASSERT_EQ(platform::selected_object(), &level_one);
  EXPECT_EQ(menu->number, 1);

  core::LoadingManager* loading = core::LoadingManager::instance;
  ASSERT_NE(loading, nullptr);
  // The test requests the reload, runs five frames, calls SwitchScene itself, and allows three
  // more frames before it looks for the new menu.
  loading->LoadLevel("MainMenu", "MainMenu");
  for (int i = 0; i < 5; ++i) host.frame(0.02f);
  loading->SwitchScene();
  for (int i = 0; i < 3; ++i) host.frame(0.02f);
  ASSERT_NE(menu::Menu_Manager::instance, nullptr);
  EXPECT_EQ(platform::selected_object(), nullptr);

  // The recorder starts only now, so the count of 1 covers just the LevelBtnFunc call made with
  // nothing selected.
  test::LogRecorder log;
  menu::Menu_Manager::instance->LevelBtnFunc();
  EXPECT_EQ(log.count_containing("the pressed control is not a level button: none"), 1);
  host.stop();
}

TEST(StaleSelection, destroying_the_selected_control_clears_the_selection) {
  test::TempFolder data;
  app::GameHost host(menu_config(data.path()));
  ASSERT_TRUE(host.start("MainMenu"));
  host.frame(0.02f);
  platform::GameObject& level_two = *menu::Menu_Manager::instance->LevelBtn.at(1);
  platform::set_selected_object(&level_two);
  platform::destroy(&level_two);
  EXPECT_EQ(platform::selected_object(), &level_two);  // still there until the end of the frame
  host.frame(0.02f);
  EXPECT_EQ(platform::selected_object(), nullptr);
  host.stop();
}

}  // namespace

namespace {

TEST(RunState, the_selection_the_listener_and_the_car_settings_start_fresh_with_each_run) {
  test::TempFolder data;
  {
    // The inner scope destroys the first host before the second is built. Every value set here
    // differs from the one expected afterwards, so a leftover would show.
    app::GameHost host(menu_config(data.path()));
    ASSERT_TRUE(host.start("MainMenu"));
    host.frame(0.02f);
    platform::set_selected_object(menu::Menu_Manager::instance->LevelBtn.at(0));
    platform::AudioListener::set_volume(0.25f);
    platform::AudioListener::set_paused(true);
    platform::car_controller_settings().tilt_sensitivity = 7.0f;
    platform::car_controller_settings().steering_mode = platform::SteeringMode::Tilt;
    host.stop();
  }
  // The second host is constructed but not started, so the fresh values must be in place before
  // any scene loads.
  app::GameHost again(menu_config(data.path()));
  EXPECT_EQ(platform::selected_object(), nullptr);
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f);
  EXPECT_FALSE(platform::AudioListener::paused());
  EXPECT_FLOAT_EQ(platform::car_controller_settings().tilt_sensitivity, 0.0f);
  EXPECT_EQ(platform::car_controller_settings().steering_mode, platform::SteeringMode::Buttons);
}

}  // namespace
