// The pulse effect: shrink, grow back, again, until disabled.
#include "ui_effects/bubble_fast.h"

#include "platform/math.h"

namespace ui_effects {

namespace {
// Each half lasts 0.2 s, so a full shrink and grow takes 0.4 s.
platform::TweenOptions half_pulse(std::function<void()> done) {
  platform::TweenOptions o;
  o.duration = BubbleFast::kHalfPulseSeconds;
  o.ease = platform::Ease::InOutSine;
  o.unscaled_time = true;
  o.on_complete = std::move(done);
  return o;
}

platform::Vec3 scaled(platform::Vec3 v, float f) { return {v.x * f, v.y * f, v.z * f}; }
}  // namespace

void BubbleFast::on_enable() { pulse(); }

// Either half may be running, so both handles are killed and cleared. The scale stays wherever the
// tween left it until the next pulse() resets it.
void BubbleFast::on_disable() {
  platform::tween::kill(shrinkTween);
  platform::tween::kill(growTween);
  shrinkTween = 0;
  growTween = 0;
}

// Setting the scale to 1 first makes the target exactly 0.98 and keeps rounding from building up
// over cycles. It also overrides any other scale the object had.
void BubbleFast::pulse() {
  transform().set_local_scale({1, 1, 1});
  shrinkTween = platform::tween::scale(transform(), scaled(transform().local_scale(), kShrink),
                                       half_pulse([this] { grow(); }));
}

// Runs when the shrink completes, so the target is about 0.98 * 1.0204082 = 1. Its own completion
// calls pulse(), closing the loop.
void BubbleFast::grow() {
  shrinkTween = 0;
  growTween = platform::tween::scale(transform(), scaled(transform().local_scale(), kGrow), half_pulse([this] {
                                       growTween = 0;
                                       pulse();
                                     }));
}

AMB_REGISTER_COMPONENT(BubbleFast) {
  b.field("shrinkTween", &BubbleFast::shrinkTween);
  b.field("growTween", &BubbleFast::growTween);
}

}  // namespace ui_effects
