// Pressing a button: checks, selection and listeners in the order a finger gives them.
#include "engine/ui/press.h"

#include "platform/object.h"
#include "platform/ui.h"

namespace engine {

PressOutcome press_button(platform::GameObject& o, PressKind kind) {
  auto* button = o.get_component<platform::Button>();
  if (!button) return {"nothing", "no button"};
  // A finger that comes up is always reported to the button it went down on, usable or not by then.
  if (kind != PressKind::PointerUp) {
    if (!o.active_in_hierarchy()) return {"nothing", "inactive"};
    if (!button->enabled()) return {"nothing", "disabled"};
    if (!button->is_interactable()) return {"nothing", "not interactable"};
  }
  switch (kind) {
    case PressKind::Press:
      platform::set_selected_object(&o);
      button->invoke_pointer_down();
      button->invoke_pointer_up();
      button->invoke_press();
      return {"pressed", {}};
    case PressKind::PointerDown:
      platform::set_selected_object(&o);
      button->invoke_pointer_down();
      return {"down", {}};
    case PressKind::PointerUp:
      button->invoke_pointer_up();
      return {"up", {}};
    case PressKind::Click:
      button->invoke_press();
      return {"pressed", {}};
  }
  return {"nothing", {}};
}

}  // namespace engine
