// What the mission display hands the car controller when a mission starts.
#include <gtest/gtest.h>

#include <optional>

#include "app/game_host.h"
#include "platform/car_controller.h"
#include "tests/support/temp_folder.h"

namespace {

float tilt_at_mission_start(std::optional<float> stored_gyro) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  app::GameHost host(config);
  if (stored_gyro) host.store().write_float("Gyro", *stored_gyro);
  platform::car_controller_settings().tilt_sensitivity = 9.0f;  // left over from an earlier screen
  EXPECT_TRUE(host.start("GamePlay"));
  host.frame(0.02f);
  const float tilt = platform::car_controller_settings().tilt_sensitivity;
  host.stop();
  return tilt;
}

TEST(MissionStart, hands_the_stored_tilt_sensitivity_to_the_car_controller) {
  EXPECT_FLOAT_EQ(tilt_at_mission_start(2.5f), 2.5f);
  // Never set: the mission reads no default, unlike the settings panel's 3.5.
  EXPECT_FLOAT_EQ(tilt_at_mission_start(std::nullopt), 0.0f);
}

}  // namespace
