// Rendering data in scenes: cameras, meshes, lines, animators. Headless runs only record them.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace platform {

class Camera : public Component {
  AMB_COMPONENT(Camera)
 public:
  bool orthographic = false;
  float orthographic_size = 5.0f;
  float field_of_view = 60.0f;
  float depth = 0;
  Color background{0.2f, 0.3f, 0.4f, 1};
};

/// A box or other simple mesh drawn with one colour.
class MeshRenderer : public Component {
  AMB_COMPONENT(MeshRenderer)
 public:
  std::string mesh = "box";
  Color color;
  bool cast_shadows = true;
};

class LineRenderer : public Component {
  AMB_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> positions;
  float width = 0.5f;
  Color color;
};

/// Plays a named animation state while enabled.
class Animator : public Component {
  AMB_COMPONENT(Animator)
 public:
  std::string state;
  /// Switches to the named state.
  void play(const std::string& name) { state = name; }
};

}  // namespace platform
