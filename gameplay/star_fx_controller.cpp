// Star display of the result screen.
#include "gameplay/star_fx_controller.h"

#include "platform/input.h"
#include "platform/time.h"

namespace gameplay {

starFxController* starFxController::myStarFxController = nullptr;

void starFxController::awake() { myStarFxController = this; }

void starFxController::start() { restart(); }

// Puts out all stars and rewinds the counter and timer, so the display can be replayed at any
// point, even after it has ended.
void starFxController::restart() {
  for (platform::GameObject* star : starFX)
    if (star) star->set_active(false);
  currentEa = 0;
  isEnd = false;
  currentDelay = delay;
}

// Lights one star per delay. With ea 3 and delay 0.5 they come on at about 0.5, 1.0 and 1.5 s, and
// the turn at 2.0 s only sets isEnd.
void starFxController::update() {
  if (platform::Input::key_down(platform::Key::Down)) restart();
  if (isEnd) return;
  currentDelay -= platform::Time::delta_time();
  if (currentDelay > 0.0f) return;
  // Restarts from the full delay, dropping any overshoot, so a long frame lights one star, not
  // several.
  currentDelay = delay;
  if (currentEa == ea) {
    isEnd = true;
    currentEa = 0;
    return;
  }
  // More stars asked for than there are lights the ones there are, then ends.
  if (currentEa < 0 || static_cast<std::size_t>(currentEa) >= starFX.size()) {
    isEnd = true;
    return;
  }
  // An empty slot still uses up its turn, leaving a gap in the rhythm.
  if (platform::GameObject* star = starFX[static_cast<std::size_t>(currentEa)]) star->set_active(true);
  ++currentEa;
}

AMB_REGISTER_COMPONENT(starFxController) {
  b.static_field(&starFxController::myStarFxController);
  b.field("starFX", &starFxController::starFX);
  b.field("ea", &starFxController::ea);
  b.field("currentEa", &starFxController::currentEa);
  b.field("delay", &starFxController::delay);
  b.field("currentDelay", &starFxController::currentDelay);
  b.field("isEnd", &starFxController::isEnd);
}

}  // namespace gameplay
