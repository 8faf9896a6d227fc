// Keys, touches, the mouse, a gamepad and the tilt as the frame sees them; fed by the window or a scenario.
#pragma once

#include <array>
#include <vector>

#include "platform/input.h"

namespace engine {

class InputState {
 public:
  void set_key(platform::Key k, bool down) {
    auto i = static_cast<std::size_t>(k);
    if (down && !held_[i]) pressed_[i] = true;
    if (!down && held_[i]) released_[i] = true;
    held_[i] = down;
  }
  void set_touches(std::vector<platform::Touch> touches) { touches_ = std::move(touches); }
  void set_mouse(platform::Vec2 delta, float wheel, bool right) {
    mouse_delta_ = delta;
    wheel_ = wheel;
    buttons_[1] = right;
  }
  void set_last_device(platform::InputDevice d) { last_device_ = d; }
  void set_gamepad(const platform::GamepadState& pad) { gamepad_ = pad; }
  /// Also the test hook for a device tilt in runs without a sensor.
  void set_tilt(const platform::Tilt& tilt) { tilt_ = tilt; }
  /// Forgets what happened only in this frame.
  void end_frame() {
    pressed_.fill(false);
    released_.fill(false);
    touches_.clear();
    mouse_delta_ = {};
    wheel_ = 0;
  }

  bool held(platform::Key k) const { return held_[static_cast<std::size_t>(k)]; }
  bool pressed(platform::Key k) const { return pressed_[static_cast<std::size_t>(k)]; }
  bool released(platform::Key k) const { return released_[static_cast<std::size_t>(k)]; }
  const std::vector<platform::Touch>& touches() const { return touches_; }
  platform::Vec2 mouse_delta() const { return mouse_delta_; }
  float wheel() const { return wheel_; }
  bool button(int b) const { return b >= 0 && b < 3 && buttons_[static_cast<std::size_t>(b)]; }
  platform::InputDevice last_device() const { return last_device_; }
  const platform::GamepadState& gamepad() const { return gamepad_; }
  const platform::Tilt& tilt() const { return tilt_; }

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(platform::Key::Count);
  std::array<bool, kKeys> held_{}, pressed_{}, released_{};
  std::vector<platform::Touch> touches_;
  platform::Vec2 mouse_delta_;
  float wheel_ = 0;
  std::array<bool, 3> buttons_{};
  platform::InputDevice last_device_ = platform::InputDevice::None;
  platform::GamepadState gamepad_;
  platform::Tilt tilt_;
};

}  // namespace engine
