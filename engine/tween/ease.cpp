// Ease curves: the classic Penner equations and the Flash family.
#include "platform/ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace platform {
namespace {

// Turns a tween's progress t into an eased fraction, and maps curves to and from their names.
// evaluate_ease settles both ends itself, then passes a t strictly between 0 and 1 to stateless
// formula helpers, which rely on that range. overshoot and period change meaning by family:
// amplitude and period for elastic, swing for back (which ignores period), flash count and shaping
// strength for flash; the other curves ignore both. Back and elastic results can leave 0..1.
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kTwoPi = kPi * 2.0f;

// A Flash run is capped so a silly count from data cannot make the index maths overflow.
constexpr float kMaxFlashes = 1.0e6f;

// Both name lookups scan this table, so a curve left out still evaluates but has no name. Keep the
// size equal to the entries: too small fails to compile, too large pads the end with blank
// entries.
constexpr std::array<std::pair<std::string_view, Ease>, 35> kNames{{
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},     {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},     {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},       {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce},
    {"Flash", Ease::Flash},           {"InFlash", Ease::InFlash},       {"OutFlash", Ease::OutFlash},
    {"InOutFlash", Ease::InOutFlash},
}};

float power_in(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}
// The in curve turned half round: t = 0.25 with n = 2 gives 1 - 0.75 * 0.75 = 0.4375.
float power_out(float t, int n) { return 1.0f - power_in(1.0f - t, n); }
// Each half runs the curve at double speed and half height, so both meet at 0.5. With n = 2, t =
// 0.75 gives 1 - 0.25 / 2 = 0.875.
float power_in_out(float t, int n) {
  return t < 0.5f ? power_in(2.0f * t, n) / 2.0f : 1.0f - power_in(2.0f - 2.0f * t, n) / 2.0f;
}

// Four parabolas that touch 1 where they join. kN is kD squared, so the first arc reaches exactly
// 1 at t = 1 / kD; each later arc recentres t on its own low point, at 0.75, 0.9375 and 0.984375.
float bounce_out(float t) {
  constexpr float kN = 7.5625f;
  constexpr float kD = 2.75f;
  if (t < 1.0f / kD) return kN * t * t;
  if (t < 2.0f / kD) {
    t -= 1.5f / kD;
    return kN * t * t + 0.75f;
  }
  if (t < 2.5f / kD) {
    t -= 2.25f / kD;
    return kN * t * t + 0.9375f;
  }
  t -= 2.625f / kD;
  return kN * t * t + 0.984375f;
}

// Penner's elastic: amplitude below 1 cannot reach the end value, so it is raised to 1.
struct ElasticShape {
  float amplitude;
  float period;
  float phase;
};
ElasticShape elastic_shape(float amplitude, float period, float default_period) {
  // Negated so that NaN takes the default as well as zero and negatives; the period is a divisor
  // later.
  if (!(period > 0.0f)) period = default_period;
  if (!(amplitude >= 1.0f)) return {1.0f, period, period / 4.0f};
  // The phase makes amplitude * sin(-phase * kTwoPi / period) equal -1, which starts elastic_out
  // at 0 and ends elastic_in at 1. asin needs the amplitude to be at least 1; at exactly 1 this is
  // the quarter period returned above.
  return {amplitude, period, period / kTwoPi * std::asin(1.0f / amplitude)};
}
// The swing grows as 2^(10(t - 1)), so near t = 0 a residue of about a thousandth can remain;
// evaluate_ease's endpoint check hides it.
float elastic_in(float t, ElasticShape e) {
  t -= 1.0f;
  return -(e.amplitude * std::exp2(10.0f * t) * std::sin((t - e.phase) * kTwoPi / e.period));
}
float elastic_out(float t, ElasticShape e) {
  return e.amplitude * std::exp2(-10.0f * t) * std::sin((t - e.phase) * kTwoPi / e.period) + 1.0f;
}

// Dips below 0 while t < s / (s + 1): with s = 1.7, t = 0.5 gives 0.25 * (1.35 - 1.7) = -0.0875.
// An s of 0 leaves a plain cubic.
float back_in(float t, float s) { return t * t * ((s + 1.0f) * t - s); }
float back_out(float t, float s) {
  t -= 1.0f;
  return t * t * ((s + 1.0f) * t + s) + 1.0f;
}

// NaN and anything below 1 count as one flash; halves round up, so 2.5 gives 3.
int flash_count(float overshoot) {
  if (!(overshoot >= 1.0f)) return 1;
  return static_cast<int>(std::round(std::min(overshoot, kMaxFlashes)));
}

// The Flash family: `count` flashes alternate start->end, end->start; each flash is shaped by
// `period` and the whole run by `envelope` (a time warp, so flash count and end stay the same).
float flash(float t, float overshoot, float period, Ease envelope) {
  const int count = flash_count(overshoot);
  switch (envelope) {
    case Ease::InFlash: t = power_in(t, 2); break;
    case Ease::OutFlash: t = power_out(t, 2); break;
    case Ease::InOutFlash: t = power_in_out(t, 2); break;
    default: break;
  }
  const float scaled = t * static_cast<float>(count);
  // Rounding can lift scaled to count when t is just under 1; the cap keeps that in the last
  // flash.
  const int index = std::min(static_cast<int>(scaled), count - 1);
  float u = std::clamp(scaled - static_cast<float>(index), 0.0f, 1.0f);
  const float strength = std::isnan(period) ? 0.0f : std::clamp(period, -1.0f, 1.0f);
  // Blends u towards the quadratic out curve, or the in curve when negative; u = 0.5 at strength
  // 0.5 becomes 0.5 + 0.5 * 0.25 = 0.625.
  if (strength > 0.0f) u += strength * (power_out(u, 2) - u);
  if (strength < 0.0f) u += -strength * (power_in(u, 2) - u);
  // Odd flashes run backwards: plain Flash with count 3 and t = 0.4 has index 1 and u = 0.2, so it
  // returns 0.8.
  return index % 2 == 0 ? u : 1.0f - u;
}

bool is_flash(Ease ease) {
  return ease == Ease::Flash || ease == Ease::InFlash || ease == Ease::OutFlash || ease == Ease::InOutFlash;
}

}  // namespace

float evaluate_ease(Ease ease, float t, float overshoot, float period) {
  // Exact endpoints matter: a finished tween must land on its end value, not next to it.
  if (!(t > 0.0f)) return 0.0f;
  // An even number of flashes finishes back on the start value, hence 0.
  if (t >= 1.0f) return is_flash(ease) && flash_count(overshoot) % 2 == 0 ? 0.0f : 1.0f;

  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return (1.0f - std::cos(t * kPi)) / 2.0f;
    case Ease::InQuad: return power_in(t, 2);
    case Ease::OutQuad: return power_out(t, 2);
    case Ease::InOutQuad: return power_in_out(t, 2);
    case Ease::InCubic: return power_in(t, 3);
    case Ease::OutCubic: return power_out(t, 3);
    case Ease::InOutCubic: return power_in_out(t, 3);
    case Ease::InQuart: return power_in(t, 4);
    case Ease::OutQuart: return power_out(t, 4);
    case Ease::InOutQuart: return power_in_out(t, 4);
    case Ease::InQuint: return power_in(t, 5);
    case Ease::OutQuint: return power_out(t, 5);
    case Ease::InOutQuint: return power_in_out(t, 5);
    case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(10.0f - 20.0f * t)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - power_in(2.0f - 2.0f * t, 2)) + 1.0f) / 2.0f;
    case Ease::InElastic: return elastic_in(t, elastic_shape(overshoot, period, 0.3f));
    case Ease::OutElastic: return elastic_out(t, elastic_shape(overshoot, period, 0.3f));
    case Ease::InOutElastic: {
      const ElasticShape shape = elastic_shape(overshoot, period, 0.45f);
      return t < 0.5f ? elastic_in(2.0f * t, shape) / 2.0f : (elastic_out(2.0f * t - 1.0f, shape) + 1.0f) / 2.0f;
    }
    case Ease::InBack: return back_in(t, overshoot);
    case Ease::OutBack: return back_out(t, overshoot);
    case Ease::InOutBack: {
      // Penner scales the overshoot so each half swings as far as the single-sided ease.
      const float s = overshoot * 1.525f;
      return t < 0.5f ? back_in(2.0f * t, s) / 2.0f : (back_out(2.0f * t - 1.0f, s) + 1.0f) / 2.0f;
    }
    case Ease::InBounce: return 1.0f - bounce_out(1.0f - t);
    case Ease::OutBounce: return bounce_out(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - bounce_out(1.0f - 2.0f * t)) / 2.0f : (1.0f + bounce_out(2.0f * t - 1.0f)) / 2.0f;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash: return flash(t, overshoot, period, ease);
  }
  return t;  // a value cast from bad data: behave as Linear rather than fail
}

std::optional<Ease> ease_from_name(std::string_view name) {
  for (const auto& [n, e] : kNames) {
    if (n == name) return e;
  }
  return std::nullopt;
}

// A value outside the table yields an empty view; otherwise the view points at a string literal
// and stays valid.
std::string_view ease_name(Ease ease) {
  for (const auto& [n, e] : kNames) {
    if (e == ease) return n;
  }
  return {};
}

}  // namespace platform
