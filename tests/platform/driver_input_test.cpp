// The device used last drives: a device held as it was, or resting, never takes the wheel from another.
#include "platform/vehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DriverCommand;
using platform::DriverInput;
using platform::DriverSource;

// Feeds DriverInput a list of device reports in order and checks which device ends up driving and
// with what throttle and steering. Each row of the parameter table is one ArbiterCase, whose
// reports the Arbiter test submits to a fresh DriverInput. Only the state after the last report is
// checked, so the order of reports within a row is what decides its result.
struct Report {
  DriverSource source;
  DriverCommand command;
};

// The name becomes the test's name in the suite, so it must be unique and hold only letters,
// digits and underscores.
struct ArbiterCase {
  const char* name;
  std::vector<Report> reports;
  DriverSource driving;
  float throttle;
  float steer;
};

class Arbiter : public testing::TestWithParam<ArbiterCase> {};

TEST_P(Arbiter, the_last_device_used_wins) {
  DriverInput input;
  for (const Report& r : GetParam().reports) input.submit(r.source, r.command);
  EXPECT_EQ(input.source(), GetParam().driving);
  EXPECT_EQ(input.command().throttle, GetParam().throttle);
  EXPECT_EQ(input.command().steer, GetParam().steer);
}

// The idle command is what a device at rest reports. Gas and left touch different fields, so the
// resulting throttle and steer show whose command is in force, with no mixing of the two.
const DriverCommand kIdle{};
const DriverCommand kGas{1, 0, 0, false};
const DriverCommand kLeft{0, 0, -1, false};

// In the two held-pad rows the pad keeps repeating the same gas. While the keyboard steers, that
// repeat changes nothing, and the result is throttle 0, steer -1. Once the keyboard reports idle,
// the pad's next unchanged report is enough to take over, giving throttle 1, steer 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arbiter,
    testing::Values(
        ArbiterCase{"nothing", {}, DriverSource::None, 0, 0},
        ArbiterCase{"keyboard", {{DriverSource::Keyboard, kGas}}, DriverSource::Keyboard, 1, 0},
        ArbiterCase{"idle_pad_keeps_keyboard",
                    {{DriverSource::Keyboard, kGas}, {DriverSource::Gamepad, kIdle}}, DriverSource::Keyboard, 1, 0},
        ArbiterCase{"pad_takes_over",
                    {{DriverSource::Keyboard, kGas}, {DriverSource::Gamepad, kLeft}}, DriverSource::Gamepad, 0, -1},
        ArbiterCase{"idle_keyboard_keeps_pad",
                    {{DriverSource::Keyboard, kGas}, {DriverSource::Gamepad, kLeft}, {DriverSource::Keyboard, kIdle}},
                    DriverSource::Gamepad, 0, -1},
        ArbiterCase{"released_by_its_own_idle",
                    {{DriverSource::Touch, kGas}, {DriverSource::Touch, kIdle}}, DriverSource::None, 0, 0},
        ArbiterCase{"held_pad_stays_out_once_the_keyboard_is_used",
                    {{DriverSource::Gamepad, kGas}, {DriverSource::Keyboard, kLeft}, {DriverSource::Gamepad, kGas},
                     {DriverSource::Keyboard, kLeft}, {DriverSource::Gamepad, kGas}},
                    DriverSource::Keyboard, 0, -1},
        ArbiterCase{"held_pad_takes_over_when_the_keyboard_lets_go",
                    {{DriverSource::Gamepad, kGas}, {DriverSource::Keyboard, kLeft}, {DriverSource::Gamepad, kGas},
                     {DriverSource::Keyboard, kIdle}, {DriverSource::Gamepad, kGas}},
                    DriverSource::Gamepad, 1, 0},
        ArbiterCase{"keyboard_over_autopilot",
                    {{DriverSource::Autopilot, kGas}, {DriverSource::Keyboard, kLeft}}, DriverSource::Keyboard, 0, -1}),
    [](const testing::TestParamInfo<ArbiterCase>& p) { return std::string(p.param.name); });

// Reset clears both the source and the command; a command left behind would keep the car moving
// with no driver.
TEST(DriverInput, reset_forgets_the_driver) {
  DriverInput input;
  input.submit(DriverSource::Autopilot, kGas);
  input.reset();
  EXPECT_EQ(input.source(), DriverSource::None);
  EXPECT_TRUE(input.command().idle());
}

}  // namespace
