// Tweens of positions, anchored positions, scales, colours, opacities and fill amounts.
#pragma once

#include <functional>

#include "platform/ease.h"
#include "platform/math.h"

namespace platform {

class Transform;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;

/// A running tween, to kill it; 0 is none.
using TweenHandle = int;

struct TweenOptions {
  float duration = 1.0f;
  Ease ease = Ease::OutQuad;
  float overshoot = 1.70158f;
  float period = 0.0f;
  float delay = 0.0f;
  int loops = 1;  // -1 forever
  bool yoyo = false;
  /// Runs on real time, so it goes on while the game is paused.
  bool unscaled_time = false;
  std::function<void()> on_complete;
};

namespace tween {

/// Moves to a world position.
TweenHandle move(Transform& t, Vec3 to, const TweenOptions& o);
/// Moves to a position relative to the parent.
TweenHandle move_local(Transform& t, Vec3 to, const TweenOptions& o);
/// Moves a widget's anchored position.
TweenHandle anchored(RectTransform& r, Vec2 to, const TweenOptions& o);
/// Scales to a local scale.
TweenHandle scale(Transform& t, Vec3 to, const TweenOptions& o);
/// Changes a widget's colour.
TweenHandle color(Graphic& g, Color to, const TweenOptions& o);
/// The alpha of a widget's colour.
TweenHandle fade(Graphic& g, float alpha, const TweenOptions& o);
/// The opacity of a group of widgets.
TweenHandle fade(CanvasGroup& g, float alpha, const TweenOptions& o);
/// An image's fill amount.
TweenHandle fill(Image& image, float to, const TweenOptions& o);
/// Any value, through a setter.
TweenHandle value(float from, float to, const TweenOptions& o, std::function<void(float)> setter);

/// Stops a tween; with complete, it jumps to its end and its completion runs.
void kill(TweenHandle handle, bool complete = false);
/// Stops every tween of a widget, transform or group.
int kill_target(const void* target, bool complete = false);
/// Stops every tween.
void kill_all(bool complete = false);
/// True while the tween runs.
bool is_active(TweenHandle handle);

}  // namespace tween
}  // namespace platform
