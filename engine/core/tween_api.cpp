// The game's tween calls over the engine's tweener. Tweens die with their target.
#include "platform/tween.h"

#include "engine/core/engine.h"
#include "engine/tween/tweener.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace platform::tween {

namespace {

// Turns each tween request into one call on the current engine's tweener, looked up anew every
// time, so an engine must be current. The start value is read from the object at the call, the
// options become a TweenDef, and a small setter writes each step back through a captured
// reference. The object's address goes along as the target, which is what kill_target takes to end
// tweens by object instead of by handle.
engine::Tweener& tweener() { return engine::Engine::current().tweens(); }

engine::TweenDef def(const TweenOptions& o, const void* target) {
  engine::TweenDef d;
  d.duration = o.duration;
  d.ease = o.ease;
  d.overshoot = o.overshoot;
  d.period = o.period;
  d.delay = o.delay;
  d.loops = o.loops;
  // yoyo picks only how a repeat runs; the number of repeats passes through unchanged in loops.
  // on_complete is not part of the definition, so each caller hands it over separately.
  d.loop_type = o.yoyo ? engine::TweenDef::LoopType::Yoyo : engine::TweenDef::LoopType::Restart;
  d.unscaled_time = o.unscaled_time;
  d.target = target;
  return d;
}

}  // namespace

TweenHandle move(Transform& t, Vec3 to, const TweenOptions& o) {
  // The start is fixed here even when a delay is set: an object at x = 1 that is moved to x = 5
  // during the delay still tweens from 1.
  return tweener().to_vec3(t.position(), to, def(o, &t), [&t](Vec3 v) { t.set_position(v); }, o.on_complete);
}

TweenHandle move_local(Transform& t, Vec3 to, const TweenOptions& o) {
  return tweener().to_vec3(t.local_position(), to, def(o, &t), [&t](Vec3 v) { t.set_local_position(v); },
                           o.on_complete);
}

TweenHandle anchored(RectTransform& r, Vec2 to, const TweenOptions& o) {
  return tweener().to_vec2(r.anchored_position, to, def(o, &r), [&r](Vec2 v) { r.anchored_position = v; },
                           o.on_complete);
}

TweenHandle scale(Transform& t, Vec3 to, const TweenOptions& o) {
  return tweener().to_vec3(t.local_scale(), to, def(o, &t), [&t](Vec3 v) { t.set_local_scale(v); }, o.on_complete);
}

TweenHandle color(Graphic& g, Color to, const TweenOptions& o) {
  return tweener().to_color(g.color, to, def(o, &g), [&g](Color c) { g.color = c; }, o.on_complete);
}

TweenHandle fade(Graphic& g, float alpha, const TweenOptions& o) {
  // Only alpha is written, so the other channels can change meanwhile. color writes all channels,
  // so the two on one graphic compete for alpha.
  return tweener().to_float(g.color.a, alpha, def(o, &g), [&g](float a) { g.color.a = a; }, o.on_complete);
}

TweenHandle fade(CanvasGroup& g, float alpha, const TweenOptions& o) {
  return tweener().to_float(g.alpha, alpha, def(o, &g), [&g](float a) { g.alpha = a; }, o.on_complete);
}

TweenHandle fill(Image& image, float to, const TweenOptions& o) {
  return tweener().to_float(image.fill_amount, to, def(o, &image), [&image](float f) { image.fill_amount = f; },
                            o.on_complete);
}

TweenHandle value(float from, float to, const TweenOptions& o, std::function<void(float)> setter) {
  // No target is recorded, so kill_target cannot find this tween by object. Whatever the setter
  // captures must outlive it, or the caller has to end it through the handle.
  return tweener().to_float(from, to, def(o, nullptr), std::move(setter), o.on_complete);
}

void kill(TweenHandle handle, bool complete) { tweener().kill(handle, complete); }
int kill_target(const void* target, bool complete) { return tweener().kill_target(target, complete); }
void kill_all(bool complete) { tweener().kill_all(complete); }
bool is_active(TweenHandle handle) { return tweener().is_active(handle); }

}  // namespace platform::tween
