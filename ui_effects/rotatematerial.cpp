// The scrolling texture: the offset follows the game clock, so it needs no state of its own.
#include "ui_effects/rotatematerial.h"

#include "platform/material.h"
#include "platform/time.h"

namespace ui_effects {

void rotatematerial::start() { rend = game_object().get_component<platform::MeshRenderer>(); }

void rotatematerial::update() {
  if (!rend) return;
  rend->material().set_texture_offset(kProperty, {0.0f, platform::Time::time() * scrollSpeed});
}

AMB_REGISTER_COMPONENT(rotatematerial) {
  b.field("scrollSpeed", &rotatematerial::scrollSpeed);
  b.field("rend", &rotatematerial::rend);
}

}  // namespace ui_effects
