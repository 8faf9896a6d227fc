// A panel that the menu's own buttons open and close (dialogs, the level list, the loading overlay).
#pragma once

#include "platform/reflect.h"

namespace menu {

/// Put on a panel object; its buttons' listeners call Open and Close on it.
class MenuPanel : public platform::Component {
  AMB_COMPONENT(MenuPanel)
 public:
  void Open() { game_object().set_active(true); }
  void Close() { game_object().set_active(false); }
};

}  // namespace menu
