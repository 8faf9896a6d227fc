// The panel animator: slides, scales (or pulses) and fades a widget in when it appears.
#pragma once

#include "platform/reflect.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace ui_effects {

/// Three independent animations, each switched on by its own flag: a slide of the anchored
/// position, a scale (or an endless pulse) and a colour fade of the object's image, text or raw image.
/// Each sets its start state, waits its delay in game time, then runs one tween. Disabling it kills
/// every running tween of the app, other objects' included.
class EasyUIAnimate : public platform::Component {
  AMB_COMPONENT(EasyUIAnimate)
 public:
  static constexpr const char* kMoveMissingReference =
      "<color=red>Missing Reference:</color><color=black> You have selected disable object OnComplete but not "
      "assigned a gameObject in <b>Animate in XY Axis</b>. Assign a gameObject.</color>";
  static constexpr const char* kScaleMissingReference =
      "<color=red>Missing Reference:</color> You have selected disable object OnComplete but not assigned a "
      "gameObject in <b>Animate Scale</b>. Assign a gameObject.";
  static constexpr const char* kColorMissingReference =
      "<color=red>Missing Reference:</color> You have selected disable object OnComplete but not assigned a "
      "gameObject in <b>Animate Color</b>. Assign a gameObject.";

  // Slide.
  bool Move = false;
  float MoveStartX = 0, MoveStartY = 0;
  float MoveEndX = 0, MoveEndY = 0;
  float MoveTime = 0.5f;
  float MoveDelay = 0;
  bool MoveIgnoreTimescale = true;
  bool MoveStartOnEnable = true;
  bool MoveRepeating = false;
  bool MoveDisableObjectOnComplete = false;
  platform::GameObject* MoveDisableObject = nullptr;
  platform::Ease MoveEasy = platform::Ease::Linear;

  // Scale.
  bool Scale = false;
  bool PopingEffect = false;
  float StartScale = 0;
  float EndScale = 1;
  float ScaleTime = 0.5f;
  float ScaleDelay = 0;
  bool ScaleIgnoreTimescale = true;
  bool ScaleStartInEnable = true;
  bool ScaleRepeating = false;
  bool ScaleDisableObjectOnComplete = false;
  platform::GameObject* ScaleDisableObject = nullptr;
  platform::Ease ScaleEase = platform::Ease::Linear;

  // Colour fade.
  bool DoColorTween = false;
  platform::Color StartColor{1, 1, 1, 0};
  platform::Color EndColor{1, 1, 1, 1};
  bool ColorIgnoreTimescale = true;
  float DoColorTime = 1;
  float DoColorDelay = 1;
  bool ColorDisableObjectOnComplete = false;
  bool ColorRepeating = false;
  bool BoomerangColor = false;
  platform::GameObject* ColorDisableObject = nullptr;
  platform::Ease ColorEase = platform::Ease::Linear;

  // Filled when enabled.
  platform::RectTransform* _thisRect = nullptr;
  platform::Image* _image = nullptr;
  platform::Text* _text = nullptr;
  platform::RawImage* _rawImage = nullptr;
  bool isImage = false;
  bool isText = false;
  bool isRawImage = false;

  void on_enable() override;
  void start() override;
  void on_disable() override;

 private:
  platform::Routine slide(float wait);
  platform::Routine scale(float wait);
  platform::Routine pulse(float wait);
  platform::Routine fade(float wait);
  void start_slide(float wait);
  void start_scale(float wait);
  void start_fade(float wait);
  bool can_run() const;
  void slide_complete();
  void scale_complete();
  void pulse_back();
  void fade_complete(bool lead);
  /// The graphics the fade drives (image, text, raw image), by their flags.
  template <class F>
  void for_each_graphic(F&& f);
  /// Deactivates the object, or logs the warning when none is assigned.
  static void disable_or_warn(platform::GameObject* object, const char* warning);

  float enabled_at_ = 0;  // game time of the last enable
  bool live_ = false;     // between the enabled and the disabled hooks
};

}  // namespace ui_effects
