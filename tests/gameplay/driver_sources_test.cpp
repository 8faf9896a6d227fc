// Which device drives and how it steers: the gamepad as the gamepad (stick, triggers, or its tilt in
// tilt mode), the keyboard keeping out while the pad's buttons stand for the keys, a phone's tilt
// steering the on-screen pedals; and the on-screen controls giving way to the keyboard and the pad.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/game_host.h"
#include "engine/core/world.h"
#include "gameplay/gamepad_driver.h"
#include "gameplay/on_screen_controls.h"
#include "gameplay/touch_driver.h"
#include "platform/car_controller.h"
#include "platform/object.h"
#include "platform/vehicle.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::DriverSource;
using platform::InputDevice;
using platform::SteeringMode;

// Builds a reading from a sensor that is present. Only the sideways pull x and the reporting
// device vary between cases; the other two parts of gravity are fixed, so a different result can
// come only from those two.
platform::Tilt tilted(float x, InputDevice device) {
  platform::Tilt t;
  t.present = true;
  t.device = device;
  t.gravity = {x, -0.9f, -0.3f};
  return t;
}

// Each test gets its own host on the small "Drivers" scene. Steering mode and tilt sensitivity are
// reached through a free function, not through the host, so tests that depend on them set them
// before running frames.
class DriverSources : public testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs; host_ is therefore created
  // before the first assertion. The closing frame lets the scene run once before a test touches
  // input.
  void SetUp() override {
    app::HostConfig config;
    config.assets_dir = std::filesystem::path(AMB_TEST_FIXTURES) / "drivers";
    config.data_dir = data_.path();
    config.internet = false;
    host_ = std::make_unique<app::GameHost>(config);
    ASSERT_TRUE(host_->start("Drivers"));
    host_->frame(0.02f);
  }
  void TearDown() override { host_->stop(); }

  engine::InputState& input() { return host_->engine().input(); }
  // Input is set first and frames are run afterwards, because the drivers' answer is read only
  // after the host has stepped. Three frames of 0.02 s make 0.06 s.
  void run(int frames = 3) {
    for (int i = 0; i < frames; ++i) host_->frame(0.02f);
  }
  // Walks the world until the first object that has a T. The visitor must stop at once, since
  // found is overwritten at each object and a later one without T would set it back to null.
  // Throwing makes a missing component fail the test instead of handing out a null reference.
  template <class T>
  T& find() {
    T* found = nullptr;
    host_->engine().world().visit([&](platform::GameObject& o) {
      found = o.get_component<T>();
      return found == nullptr;
    });
    if (!found) throw std::runtime_error("not in the scene");
    return *found;
  }
  // True when at least one object of that name is active, so the walk goes on past inactive
  // namesakes. A name missing from the scene also gives false, so an expected false means
  // something only beside a case that expects true for the same name.
  bool active(const char* name) {
    bool on = false;
    host_->engine().world().visit([&](platform::GameObject& o) {
      if (o.name() == name) on = o.active_in_hierarchy();
      return !on;
    });
    return on;
  }

  // Declared before host_ so that it is destroyed after it: the host is gone before its data
  // folder is removed.
  test::TempFolder data_;
  std::unique_ptr<app::GameHost> host_;
};

// The expected values fit a level zone of 0.05 that is taken off the pull before multiplying:
// (0.25 - 0.05) * 2 = 0.4, not 0.5. At 0.5 and 3.5 the product is 1.575, which is held to 1.
TEST(TiltSteer, sideways_pull_times_sensitivity_past_a_level_zone) {
  struct Case {
    float x, sensitivity, steer;
  };
  const Case cases[] = {
      {0.0f, 3.5f, 0},     {0.04f, 3.5f, 0},     // lying level, or nearly: no steering
      {0.25f, 2.0f, 0.4f}, {-0.25f, 2.0f, -0.4f},  // right side down steers right
      {0.5f, 3.5f, 1},     {-0.9f, 3.5f, -1},    // full lock at most
      {0.5f, 0.0f, 0},                           // the mission reads no sensitivity: tilt steers nothing
  };
  for (const Case& c : cases)
    EXPECT_NEAR(gameplay::tilt_steer(tilted(c.x, InputDevice::Gamepad), c.sensitivity), c.steer, 1e-5f)
        << c.x << " at " << c.sensitivity;
  EXPECT_EQ(gameplay::tilt_steer(platform::Tilt{}, 3.5f), 0.0f) << "no sensor, no tilt";
}

// The stick is held at 0.6 to the right while the pad's tilt works out at -0.4, so the sign alone
// tells which of the two steered.
TEST_F(DriverSources, gamepad_drives_as_the_gamepad_and_steers_by_stick_or_tilt_by_mode) {
  struct Case {
    const char* name;
    SteeringMode mode;
    platform::Tilt tilt;
    float sensitivity, steer;
  };
  const Case cases[] = {
      {"buttons mode: the stick", SteeringMode::Buttons, {}, 2, 0.6f},
      {"wheel mode: the stick", SteeringMode::Wheel, {}, 2, 0.6f},
      {"tilt mode without a sensor: the stick", SteeringMode::Tilt, {}, 2, 0.6f},
      {"tilt mode: the pad's tilt", SteeringMode::Tilt, tilted(-0.25f, InputDevice::Gamepad), 2, -0.4f},
      {"tilt mode without sensitivity: the stick", SteeringMode::Tilt, tilted(-0.25f, InputDevice::Gamepad), 0, 0.6f},
      {"tilt mode, the phone tilts: the stick", SteeringMode::Tilt, tilted(-0.25f, InputDevice::Pointer), 2, 0.6f},
      {"buttons mode ignores the tilt", SteeringMode::Buttons, tilted(-0.25f, InputDevice::Gamepad), 2, 0.6f},
  };
  // All cases share one host, so each round sets mode, sensitivity, tilt and pad again and
  // inherits nothing from the round before.
  for (const Case& c : cases) {
    platform::car_controller_settings().steering_mode = c.mode;
    platform::car_controller_settings().tilt_sensitivity = c.sensitivity;
    input().set_tilt(c.tilt);
    input().set_last_device(InputDevice::Gamepad);
    // As the checks below show, 0.6 comes back as the steer, 0.8 as the throttle and the last true
    // as the handbrake.
    input().set_gamepad({true, 0.6f, 0.8f, 0, true});
    run();
    EXPECT_EQ(platform::driver_input().source(), DriverSource::Gamepad) << c.name;
    EXPECT_NEAR(platform::driver_input().command().steer, c.steer, 1e-5f) << c.name;
    EXPECT_EQ(platform::driver_input().command().throttle, 0.8f) << c.name;
    EXPECT_TRUE(platform::driver_input().command().handbrake) << c.name;
    // Pedals let go: the stick at rest and the tilt alike steer nothing.
    input().set_gamepad({true, 0, 0, 0, false});
    run();
    // The tilt is still set and the gamepad is still the last device used, yet neither is enough
    // to make the pad the driver once its controls are at rest.
    EXPECT_EQ(platform::driver_input().source(), DriverSource::None) << c.name;
  }
}

TEST_F(DriverSources, keyboard_keeps_out_while_the_pads_buttons_stand_for_the_keys) {
  // The arbiter hands the pad's d-pad on as arrow keys for the menus; the keyboard driver must not
  // drive with them.
  input().set_last_device(InputDevice::Gamepad);
  // The key stays down through both halves of the test. Only the last device changes, so that
  // alone decides between no driver and the keyboard.
  input().set_key(platform::Key::Up, true);
  run();
  EXPECT_EQ(platform::driver_input().source(), DriverSource::None);
  input().set_last_device(InputDevice::Keyboard);
  run();
  EXPECT_EQ(platform::driver_input().source(), DriverSource::Keyboard);
  EXPECT_EQ(platform::driver_input().command().throttle, 1.0f);
}

TEST_F(DriverSources, a_phone_tilt_steers_the_pedals_only_while_one_is_held) {
  platform::car_controller_settings().steering_mode = SteeringMode::Tilt;
  platform::car_controller_settings().tilt_sensitivity = 2.0f;
  input().set_tilt(tilted(0.3f, InputDevice::Pointer));
  input().set_last_device(InputDevice::Pointer);
  auto& touch = find<gameplay::TouchDriver>();
  run();
  EXPECT_EQ(platform::driver_input().source(), DriverSource::None) << "a phone in the hand steers nothing by itself";
  // The pedal is pressed by calling the driver directly, so no touch position or button layout
  // matters here.
  touch.AccelerateDown();
  run();
  EXPECT_EQ(platform::driver_input().source(), DriverSource::Touch);
  // The same sum as in the tilt table: (0.3 - 0.05) * 2 = 0.5.
  EXPECT_NEAR(platform::driver_input().command().steer, 0.5f, 1e-5f);
}

// The pedals depend on the last device alone: shown for none and for the pointer, hidden for
// keyboard and gamepad. The steering buttons need the pedals' condition too, and also go when the
// phone's own tilt steers in their place.
TEST_F(DriverSources, on_screen_controls_give_way_to_the_keyboard_and_the_pad) {
  struct Case {
    const char* name;
    InputDevice last;
    SteeringMode mode;
    platform::Tilt tilt;
    bool pedals, steering;
  };
  const Case cases[] = {
      {"nothing used yet", InputDevice::None, SteeringMode::Buttons, {}, true, true},
      {"keyboard", InputDevice::Keyboard, SteeringMode::Buttons, {}, false, false},
      {"gamepad", InputDevice::Gamepad, SteeringMode::Wheel, {}, false, false},
      {"touch or mouse", InputDevice::Pointer, SteeringMode::Wheel, {}, true, true},
      {"gamepad in tilt mode", InputDevice::Gamepad, SteeringMode::Tilt, tilted(0, InputDevice::Gamepad), false, false},
      {"touch in tilt mode, the phone tilts", InputDevice::Pointer, SteeringMode::Tilt, tilted(0, InputDevice::Pointer),
       true, false},
      {"touch in tilt mode, the pad tilts", InputDevice::Pointer, SteeringMode::Tilt, tilted(0, InputDevice::Gamepad),
       true, true},
      {"touch in tilt mode without a sensor", InputDevice::Pointer, SteeringMode::Tilt, {}, true, true},
  };
  // Without sensitivity the phone's tilt steers nothing, so its steering buttons stay.
  platform::car_controller_settings().steering_mode = SteeringMode::Tilt;
  platform::car_controller_settings().tilt_sensitivity = 0;
  // The pull is zero on purpose: what hides the steering buttons in the table below is a usable
  // phone sensor, not how far the phone leans.
  input().set_tilt(tilted(0, InputDevice::Pointer));
  input().set_last_device(InputDevice::Pointer);
  run(1);
  EXPECT_TRUE(find<gameplay::OnScreenControls>().steering_shown);
  platform::car_controller_settings().tilt_sensitivity = 3.5f;
  // The cases run in order on one scene. Keyboard and gamepad hide the controls before the touch
  // case, which thereby also proves that they come back.
  for (const Case& c : cases) {
    platform::car_controller_settings().steering_mode = c.mode;
    input().set_tilt(c.tilt);
    input().set_last_device(c.last);
    run(1);
    const auto& controls = find<gameplay::OnScreenControls>();
    EXPECT_EQ(controls.pedals_shown, c.pedals) << c.name;
    EXPECT_EQ(controls.steering_shown, c.steering) << c.name;
    // The flags above are what the component reports; these four checks confirm that the scene's
    // objects really follow them.
    EXPECT_EQ(active("Accelerate"), c.pedals) << c.name;
    EXPECT_EQ(active("Brake"), c.pedals) << c.name;
    EXPECT_EQ(active("Left"), c.steering) << c.name;
    EXPECT_EQ(active("Right"), c.steering) << c.name;
  }
}

TEST_F(DriverSources, controls_put_away_under_a_finger_let_go_of_it) {
  auto& touch = find<gameplay::TouchDriver>();
  input().set_last_device(InputDevice::Pointer);
  touch.AccelerateDown();
  touch.LeftDown();
  run();
  EXPECT_EQ(platform::driver_input().source(), DriverSource::Touch);
  // A key pressed: the pedal goes away under the finger, which then never comes up on it.
  input().set_last_device(InputDevice::Keyboard);
  // No release method is called on the touch driver, so its held flags can only fall through the
  // controls being put away. If accelerate stayed true, the car would go on driving with no finger
  // on the pedal.
  run();
  EXPECT_FALSE(touch.accelerate);
  EXPECT_FALSE(touch.left);
  EXPECT_EQ(platform::driver_input().source(), DriverSource::None);
}

}  // namespace
