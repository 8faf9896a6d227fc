// An ambulance left on its roof goes back to its start on its wheels after three seconds, and not before.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_host.h"
#include "app/scenario_refs.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr float kFrame = 1.0f / 50;

TEST(VehicleFlip, upside_down_for_three_seconds_resets_to_the_start) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  config.internet = false;
  app::GameHost host(config);
  host.store().write_int("LevelNo", 0);
  host.store().write_int("WeaponNo", 0);
  ASSERT_TRUE(host.start("GamePlay"));
  for (int i = 0; i < 260; ++i) host.frame(kFrame);
  app::ScenarioRefs refs(host.engine());
  std::string error;
  platform::GameObject* car = refs.object("_Player", error);
  ASSERT_NE(car, nullptr) << error;
  // On its roof in a field beside the road.
  car->transform().set_position({25, 3, -80});
  car->transform().set_rotation(platform::Quat::euler(180, 0, 0));
  for (int i = 0; i < 125; ++i) host.frame(kFrame);
  EXPECT_GT(platform::distance(car->transform().position(), {0, 1.3f, -100}), 10.0f) << "reset too early";
  EXPECT_LT(car->transform().rotation().rotate({0, 1, 0}).y, 0.0f) << "it should still lie on its roof";
  for (int i = 0; i < 50; ++i) host.frame(kFrame);
  EXPECT_LT(platform::distance(car->transform().position(), {0, 1.3f, -100}), 0.1f);
  EXPECT_GT(car->transform().rotation().rotate({0, 1, 0}).y, 0.99f);
  host.stop();
}

}  // namespace
