// Scrolls the main texture of a renderer endlessly (moving water, a conveyor, a sign).
#pragma once

#include "platform/reflect.h"
#include "platform/render.h"

namespace ui_effects {

/// Every frame sets the "_MainTex" offset of its renderer's own material to (0, t x scrollSpeed),
/// t being the game time: it stands still while the game is paused.
class rotatematerial : public platform::Component {
  AMB_COMPONENT(rotatematerial)
 public:
  static constexpr const char* kProperty = "_MainTex";

  /// Texture units per second along the texture's vertical axis.
  float scrollSpeed = -0.5f;
  platform::MeshRenderer* rend = nullptr;

  void start() override;
  void update() override;
};

}  // namespace ui_effects
