// The gameplay scene's static slots never point into a scene that has gone.
#include <gtest/gtest.h>

#include "app/game_host.h"
#include "engine/core/scene_manager.h"
#include "gameplay/rate_us.h"
#include "gameplay/star_fx_controller.h"
#include "platform/object.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(InstanceSlots, rate_prompt_and_star_display_slots_are_empty_once_their_scene_unloads) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  app::GameHost host(config);
  host.store().write_int("LevelNo", 0);
  ASSERT_TRUE(host.start("GamePlay"));
  host.frame(0.02f);
  ASSERT_NE(gameplay::RateUs::instance, nullptr);
  // The star display wakes only with the result screen, which starts hidden.
  gameplay::RateUs::instance->game_object().transform().parent()->find("MissionClear")->game_object().set_active(true);
  ASSERT_NE(gameplay::starFxController::myStarFxController, nullptr);

  // A second run of the level: its star display has not woken yet, so nothing may be left from the first.
  ASSERT_TRUE(host.engine().scenes().load_now("GamePlay"));
  EXPECT_EQ(gameplay::starFxController::myStarFxController, nullptr);
  ASSERT_TRUE(host.engine().scenes().load_now("MainMenu"));
  EXPECT_EQ(gameplay::RateUs::instance, nullptr);
  host.stop();
}

}  // namespace
