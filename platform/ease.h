// Ease curves for tweens: how progress through an animation maps to progress of its value.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Scene files name eases by these enumerator names, so the names are part of the data format.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};

/// Eased progress of t in [0,1]; overshoot and period shape Back, Elastic and the Flash family.
///
/// t is clamped to [0,1]; every ease returns exactly 0 at t=0 and exactly 1 at t=1, except a
/// Flash ease with an even flash count, which ends back at 0.
/// Back: overshoot is how far past the end it swings (1.70158 gives 10%; 0 gives plain cubic).
/// Elastic: overshoot is the amplitude (below 1 counts as 1), period the oscillation period
/// (0 or less picks 0.3, or 0.45 for InOutElastic).
/// Flash family: overshoot is the number of flashes between start and end (rounded, at least 1);
/// period in [-1,1] eases each flash (0 none, >0 eases out, <0 eases in). Flash keeps its
/// flashes evenly spaced; InFlash, OutFlash and InOutFlash ease the whole run of flashes in time.
float evaluate_ease(Ease ease, float t, float overshoot = 1.70158f, float period = 0.0f);

/// The ease called `name` exactly as its enumerator is spelled ("OutBack"), or nothing.
std::optional<Ease> ease_from_name(std::string_view name);

/// The enumerator name of an ease ("InOutFlash"); empty for a value outside the enum.
std::string_view ease_name(Ease ease);

}  // namespace platform
