// Closing in start(), not when created, lets the panel's other components run their own start first.
#include "menu/start_closed.h"

#include "platform/object.h"

namespace menu {

void StartClosed::start() { game_object().set_active(false); }

AMB_REGISTER_COMPONENT(StartClosed) {}

}  // namespace menu
