// The splash screen's one routine.
#include "core/splash.h"

#include "platform/scene.h"

namespace core {

void Splash::start() { start_routine(LoadMenu()); }

platform::Routine Splash::LoadMenu() {
  co_await platform::wait_seconds(3.0f);
  platform::load_scene_async("MainMenu", true);
}

AMB_REGISTER_COMPONENT(Splash) {}

}  // namespace core
