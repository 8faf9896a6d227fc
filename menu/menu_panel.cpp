// Registration of the menu's panel switch.
#include "menu/menu_panel.h"

namespace menu {

AMB_REGISTER_COMPONENT(MenuPanel) {
  b.op("Open", &MenuPanel::Open);
  b.op("Close", &MenuPanel::Close);
}

}  // namespace menu
