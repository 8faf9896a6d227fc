// The settings panel: volume, tilt sensitivity, graphics quality, shadows, steering mode and the outside links.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace menu {

/// Each setting is stored at once under its key and applied to its service (audio, car controller,
/// quality). The panel shows the stored values when it first starts.
class Setting : public platform::Component {
  AMB_COMPONENT(Setting)
 public:
  platform::AudioSource* SirenVolume = nullptr;
  platform::Slider* VolumeSlider = nullptr;
  platform::Slider* GyroSlider = nullptr;
  /// Labels of quality levels 0, 1, 2; exactly one shown.
  std::vector<platform::GameObject*> QualityTxt;
  platform::GameObject* QualityLeft = nullptr;
  platform::GameObject* QualityRight = nullptr;
  /// Labels of shadows off (0) and on (1); exactly one shown.
  std::vector<platform::GameObject*> ShadowTxt;
  platform::GameObject* ShadowLeft = nullptr;
  platform::GameObject* ShadowRight = nullptr;
  /// Highlights of steering-mode choices 0, 1, 2.
  std::vector<platform::GameObject*> controlsHower;
  platform::Text* Coins = nullptr;

  // The values on show.
  int qualityindex = 0;
  int shadowindex = 0;

  void start() override;

  void QualityBtnRight();
  void QualityBtnLeft();
  void ShadowBtnRight();
  void ShadowBtnLeft();
  void VolumeFunc();
  void GyroSensitivity();
  void Steering(int index);
  void Gyro(int index);
  void button(int index);
  void MoreGameBtn();
  void RateUSBtn();
  void PrivacyPolicyBtn();

 private:
  void show_quality();
  void show_shadows();
  void choose_steering(int index);
};

}  // namespace menu
