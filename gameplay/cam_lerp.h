// A camera that glides between viewpoints (the children of one parent) and steps on button presses.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// Each frame eases the camera toward viewpoint `num` by a parameter `t` that grows to 1 in `time2reach`
/// seconds; OnNext and OnPrevious step through the viewpoints without wrapping.
class CamLerp : public platform::Component {
  AMB_COMPONENT(CamLerp)
 public:
  static CamLerp* instance;

  platform::Transform* parent = nullptr;
  float t = 0;
  float time2reach = 5;
  int num = 0;

  void start() override;
  void update() override;
  void on_destroy() override;

  /// The next viewpoint, staying at the last.
  void OnNext();
  /// The previous viewpoint, staying at the first.
  void OnPrevious();
  /// Viewpoint `num`, or the first one (and `num` back to 0) from the last; nullptr without viewpoints.
  platform::Transform* GetNextPosition();

 private:
  int viewpoints() const { return parent ? static_cast<int>(parent->child_count()) : 0; }
};

}  // namespace gameplay
