// The on-screen controls' visibility.
#include "gameplay/on_screen_controls.h"

#include "gameplay/touch_driver.h"
#include "platform/input.h"
#include "platform/object.h"

namespace gameplay {

namespace {

// Touches the object only when its state differs, so a call every frame costs nothing while
// nothing changes; a null object is skipped.
void show(platform::GameObject* o, bool on) {
  if (o && o->active_self() != on) o->set_active(on);
}

}  // namespace

void OnScreenControls::update() {
  const platform::InputDevice last = platform::Input::last_device();
  const bool by_keys = last == platform::InputDevice::Keyboard || last == platform::InputDevice::Gamepad;
  const bool pedals = !by_keys;
  // Steering needs the pedals to be shown too, so a key press hides all four buttons, while tilt
  // mode hides just Left and Right.
  const bool steering = pedals && !TouchDriver::tilt_steers();
  // A finger on a button that goes away never comes up on it: let go for it.
  if (Touch && !pedals && pedals_shown) Touch->release();
  // Clears the steering alone, because the pedals may still be held when tilt mode takes over.
  if (Touch && !steering && steering_shown) Touch->left = Touch->right = false;
  // Stored after the two checks above, which compare with the previous frame to catch the moment a
  // button goes away.
  pedals_shown = pedals;
  steering_shown = steering;
  show(Accelerate, pedals);
  show(Brake, pedals);
  show(Left, steering);
  show(Right, steering);
}

AMB_REGISTER_COMPONENT(OnScreenControls) {
  b.field("Touch", &OnScreenControls::Touch);
  b.field("Left", &OnScreenControls::Left);
  b.field("Right", &OnScreenControls::Right);
  b.field("Accelerate", &OnScreenControls::Accelerate);
  b.field("Brake", &OnScreenControls::Brake);
  b.field("pedals_shown", &OnScreenControls::pedals_shown);
  b.field("steering_shown", &OnScreenControls::steering_shown);
}

}  // namespace gameplay
