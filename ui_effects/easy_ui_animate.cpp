// The panel animator: each animation sets its start state, waits in game time, then tweens.
#include "ui_effects/easy_ui_animate.h"

#include <utility>

#include "platform/log.h"
#include "platform/time.h"

namespace ui_effects {

namespace {

platform::TweenOptions options(float duration, platform::Ease ease, bool unscaled, std::function<void()> done) {
  platform::TweenOptions o;
  o.duration = duration;
  o.ease = ease;
  o.unscaled_time = unscaled;
  o.on_complete = std::move(done);
  return o;
}

platform::Vec3 uniform(float s) { return {s, s, s}; }

}  // namespace

void EasyUIAnimate::on_enable() {
  platform::GameObject& self = game_object();
  _thisRect = self.get_component<platform::RectTransform>();
  _image = self.get_component<platform::Image>();
  _text = self.get_component<platform::Text>();
  _rawImage = self.get_component<platform::RawImage>();
  isImage = _image != nullptr;
  isText = _text != nullptr;
  isRawImage = _rawImage != nullptr;
  enabled_at_ = platform::Time::time();
  live_ = true;

  if (MoveStartOnEnable && Move) start_slide(MoveDelay);
  if (ScaleStartInEnable) {
    if (Scale) start_scale(ScaleDelay);
    if (DoColorTween) start_fade(DoColorDelay);
  }
}

void EasyUIAnimate::start() {
  // The first frame starts every animation again. The enabled hook ran a moment earlier (at the
  // scene's load, or on the frame before): count the game time since then into the delays, so both
  // runs reach their tweens on the same frame and tween alike, as they would within one frame.
  const float since_enabled = platform::Time::time() - enabled_at_;
  if (Move) start_slide(MoveDelay - since_enabled);
  if (Scale) start_scale(ScaleDelay - since_enabled);
  if (DoColorTween) start_fade(DoColorDelay - since_enabled);
}

void EasyUIAnimate::on_disable() {
  live_ = false;
  stop_all_routines();
  cancel_invoke();
  // Every tween of the app, not only this object's: closing one panel stops whatever else animates.
  platform::tween::kill_all(false);
}

// A completion may have deactivated this very object; nothing starts again then.
bool EasyUIAnimate::can_run() const { return live_; }

void EasyUIAnimate::start_slide(float wait) {
  if (can_run()) start_routine(slide(wait));
}

void EasyUIAnimate::start_scale(float wait) {
  if (!can_run()) return;
  start_routine(PopingEffect ? pulse(wait) : scale(wait));
}

void EasyUIAnimate::start_fade(float wait) {
  if (can_run()) start_routine(fade(wait));
}

platform::Routine EasyUIAnimate::slide(float wait) {
  if (_thisRect) _thisRect->anchored_position = {MoveStartX, MoveStartY};
  // A wait of nothing holds nothing: the tween starts on this same frame.
  if (wait > 0) co_await platform::wait_seconds(wait);
  if (!_thisRect) co_return;
  platform::tween::anchored(*_thisRect, {MoveEndX, MoveEndY},
                            options(MoveTime, MoveEasy, MoveIgnoreTimescale, [this] { slide_complete(); }));
}

void EasyUIAnimate::slide_complete() {
  if (MoveDisableObjectOnComplete) disable_or_warn(MoveDisableObject, kMoveMissingReference);
  if (MoveRepeating) start_slide(MoveDelay);
}

platform::Routine EasyUIAnimate::scale(float wait) {
  transform().set_local_scale(uniform(StartScale));
  if (wait > 0) co_await platform::wait_seconds(wait);
  platform::tween::scale(transform(), uniform(EndScale),
                         options(ScaleTime, ScaleEase, ScaleIgnoreTimescale, [this] { scale_complete(); }));
}

void EasyUIAnimate::scale_complete() {
  if (ScaleDisableObjectOnComplete) disable_or_warn(ScaleDisableObject, kScaleMissingReference);
  if (ScaleRepeating && !PopingEffect) start_scale(ScaleDelay);
}

platform::Routine EasyUIAnimate::pulse(float wait) {
  transform().set_local_scale(uniform(StartScale));
  if (wait > 0) co_await platform::wait_seconds(wait);
  platform::tween::scale(transform(), uniform(EndScale),
                         options(ScaleTime * 0.5f, ScaleEase, ScaleIgnoreTimescale, [this] { pulse_back(); }));
}

void EasyUIAnimate::pulse_back() {
  // The way back keeps the tween service's own ease, whatever ScaleEase says.
  platform::TweenOptions o = options(ScaleTime * 0.5f, platform::TweenOptions{}.ease, ScaleIgnoreTimescale, [this] {
    if (can_run()) start_routine(pulse(ScaleDelay));
  });
  platform::tween::scale(transform(), uniform(StartScale), o);
}

template <class F>
void EasyUIAnimate::for_each_graphic(F&& f) {
  if (isImage && _image) f(static_cast<platform::Graphic&>(*_image));
  if (isText && _text) f(static_cast<platform::Graphic&>(*_text));
  if (isRawImage && _rawImage) f(static_cast<platform::Graphic&>(*_rawImage));
}

platform::Routine EasyUIAnimate::fade(float wait) {
  for_each_graphic([this](platform::Graphic& g) { g.color = StartColor; });
  if (wait > 0) co_await platform::wait_seconds(wait);
  bool lead = true;
  for_each_graphic([this, &lead](platform::Graphic& g) {
    platform::tween::color(g, EndColor, options(DoColorTime, ColorEase, ColorIgnoreTimescale, [this, lead] {
                             fade_complete(lead);
                           }));
    lead = false;
  });
}

// Every completed fade reports; only the first graphic's goes on to the next round. An object with
// both an image and a text would otherwise start two rounds per round, doubling without end.
void EasyUIAnimate::fade_complete(bool lead) {
  if (ColorDisableObjectOnComplete) disable_or_warn(ColorDisableObject, kColorMissingReference);
  if (!lead) return;
  if (ColorRepeating && !BoomerangColor) {
    start_fade(DoColorDelay);
  } else if (BoomerangColor && can_run()) {
    bool first = true;
    for_each_graphic([this, &first](platform::Graphic& g) {
      std::function<void()> again;
      if (first) again = [this] { start_fade(DoColorDelay); };
      platform::tween::color(g, StartColor, options(DoColorTime, ColorEase, ColorIgnoreTimescale, std::move(again)));
      first = false;
    });
  }
}

void EasyUIAnimate::disable_or_warn(platform::GameObject* object, const char* warning) {
  if (object) {
    object->set_active(false);
  } else {
    platform::log(warning);
  }
}

AMB_REGISTER_COMPONENT(EasyUIAnimate) {
  b.field("Move", &EasyUIAnimate::Move);
  b.field("MoveStartX", &EasyUIAnimate::MoveStartX);
  b.field("MoveStartY", &EasyUIAnimate::MoveStartY);
  b.field("MoveEndX", &EasyUIAnimate::MoveEndX);
  b.field("MoveEndY", &EasyUIAnimate::MoveEndY);
  b.field("MoveTime", &EasyUIAnimate::MoveTime);
  b.field("MoveDelay", &EasyUIAnimate::MoveDelay);
  b.field("MoveIgnoreTimescale", &EasyUIAnimate::MoveIgnoreTimescale);
  b.field("MoveStartOnEnable", &EasyUIAnimate::MoveStartOnEnable);
  b.field("MoveRepeating", &EasyUIAnimate::MoveRepeating);
  b.field("MoveDisableObjectOnComplete", &EasyUIAnimate::MoveDisableObjectOnComplete);
  b.field("MoveDisableObject", &EasyUIAnimate::MoveDisableObject);
  b.field("MoveEasy", &EasyUIAnimate::MoveEasy);

  b.field("Scale", &EasyUIAnimate::Scale);
  b.field("PopingEffect", &EasyUIAnimate::PopingEffect);
  b.field("StartScale", &EasyUIAnimate::StartScale);
  b.field("EndScale", &EasyUIAnimate::EndScale);
  b.field("ScaleTime", &EasyUIAnimate::ScaleTime);
  b.field("ScaleDelay", &EasyUIAnimate::ScaleDelay);
  b.field("ScaleIgnoreTimescale", &EasyUIAnimate::ScaleIgnoreTimescale);
  b.field("ScaleStartInEnable", &EasyUIAnimate::ScaleStartInEnable);
  b.field("ScaleRepeating", &EasyUIAnimate::ScaleRepeating);
  b.field("ScaleDisableObjectOnComplete", &EasyUIAnimate::ScaleDisableObjectOnComplete);
  b.field("ScaleDisableObject", &EasyUIAnimate::ScaleDisableObject);
  b.field("ScaleEase", &EasyUIAnimate::ScaleEase);

  b.field("DoColorTween", &EasyUIAnimate::DoColorTween);
  b.field("StartColor", &EasyUIAnimate::StartColor);
  b.field("EndColor", &EasyUIAnimate::EndColor);
  b.field("ColorIgnoreTimescale", &EasyUIAnimate::ColorIgnoreTimescale);
  b.field("DoColorTime", &EasyUIAnimate::DoColorTime);
  b.field("DoColorDelay", &EasyUIAnimate::DoColorDelay);
  b.field("ColorDisableObjectOnComplete", &EasyUIAnimate::ColorDisableObjectOnComplete);
  b.field("ColorRepeating", &EasyUIAnimate::ColorRepeating);
  b.field("BoomerangColor", &EasyUIAnimate::BoomerangColor);
  b.field("ColorDisableObject", &EasyUIAnimate::ColorDisableObject);
  b.field("ColorEase", &EasyUIAnimate::ColorEase);

  b.field("_thisRect", &EasyUIAnimate::_thisRect);
  b.field("_image", &EasyUIAnimate::_image);
  b.field("_text", &EasyUIAnimate::_text);
  b.field("_rawImage", &EasyUIAnimate::_rawImage);
  b.field("isImage", &EasyUIAnimate::isImage);
  b.field("isText", &EasyUIAnimate::isText);
  b.field("isRawImage", &EasyUIAnimate::isRawImage);
}

}  // namespace ui_effects
