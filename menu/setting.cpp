// Settings are applied the moment they change; only the panel's first start reads them back from the store.
#include "menu/setting.h"

#include <algorithm>
#include <string>

#include "core/settings_keys.h"
#include "core/store_links.h"
#include "platform/car_controller.h"
#include "platform/device.h"
#include "platform/quality.h"

namespace menu {

using platform::GameObject;

namespace {

constexpr int kShadowsOff = 0;
constexpr int kShadowsOn = 1;

void set_active(GameObject* o, bool on) {
  if (o) o->set_active(on);
}

/// Shows only entry `index` of a list (none when it lies outside; a short list in the scene is no crash).
void show_only(const std::vector<GameObject*>& list, int index) {
  for (GameObject* o : list) set_active(o, false);
  if (index >= 0 && index < static_cast<int>(list.size())) set_active(list[static_cast<std::size_t>(index)], true);
}

/// A slider shows a value within its range; the stored value itself is used as it is.
void show_value(platform::Slider* slider, float value) {
  if (slider) slider->value = std::clamp(value, slider->min_value, slider->max_value);
}

float slider_value(const platform::Slider* slider) { return slider ? slider->value : 0.0f; }

}  // namespace

void Setting::start() {
  // The sliders are set without telling their listeners, so opening the panel writes nothing back.
  const float volume = keys::kVolume.get();
  if (SirenVolume) SirenVolume->volume = volume;
  show_value(VolumeSlider, volume);

  const float gyro = keys::kGyro.get(keys::kGyroSettingsFallback);
  platform::car_controller_settings().tilt_sensitivity = gyro;
  show_value(GyroSlider, gyro);

  // Stored values come from outside the panel: held within the table, so a label always exists.
  qualityindex = platform::clamp_quality(keys::kQualitySetting.get());
  platform::device().set_quality_level(qualityindex);
  for (std::size_t i = 0; i < QualityTxt.size(); ++i)
    if (static_cast<int>(i) == qualityindex) set_active(QualityTxt[i], true);
  if (qualityindex == platform::kHighestQuality) set_active(QualityRight, false);
  if (qualityindex == platform::kLowestQuality) set_active(QualityLeft, false);

  shadowindex = std::clamp(keys::kShadowSetting.get(), kShadowsOff, kShadowsOn);
  for (std::size_t i = 0; i < ShadowTxt.size(); ++i)
    if (static_cast<int>(i) == shadowindex) set_active(ShadowTxt[i], true);
  if (shadowindex == kShadowsOn) {
    set_active(ShadowRight, false);
    platform::set_shadow_quality(platform::ShadowQuality::All);
  } else {
    set_active(ShadowLeft, false);
    platform::set_shadow_quality(platform::ShadowQuality::None);
  }

  // Only highlighted: the car controller keeps the mode it has for the rest of the run.
  const int mode = keys::kControlsHowers.get();
  if (mode >= 0 && mode < static_cast<int>(controlsHower.size()))
    set_active(controlsHower[static_cast<std::size_t>(mode)], true);

  if (Coins) Coins->text = std::to_string(keys::kCoins.get());
}

void Setting::show_quality() {
  keys::kQualitySetting.set(qualityindex);
  platform::device().set_quality_level(qualityindex);
  show_only(QualityTxt, qualityindex);
}

void Setting::QualityBtnRight() {
  // A press past the end (the arrow is hidden there) stays on the highest level.
  qualityindex = platform::clamp_quality(qualityindex + 1);
  if (qualityindex > 1) set_active(QualityRight, false);
  set_active(QualityLeft, true);
  show_quality();
}

void Setting::QualityBtnLeft() {
  qualityindex = platform::clamp_quality(qualityindex - 1);
  if (qualityindex <= 0) set_active(QualityLeft, false);
  set_active(QualityRight, true);
  show_quality();
}

void Setting::show_shadows() {
  keys::kShadowSetting.set(shadowindex);
  platform::set_shadow_quality(shadowindex > 0 ? platform::ShadowQuality::All : platform::ShadowQuality::None);
  show_only(ShadowTxt, shadowindex);
}

void Setting::ShadowBtnRight() {
  shadowindex = std::min(shadowindex + 1, kShadowsOn);
  if (shadowindex > 0) set_active(ShadowRight, false);
  set_active(ShadowLeft, true);
  show_shadows();
}

void Setting::ShadowBtnLeft() {
  shadowindex = std::max(shadowindex - 1, kShadowsOff);
  if (shadowindex <= 0) set_active(ShadowLeft, false);
  set_active(ShadowRight, true);
  show_shadows();
}

void Setting::VolumeFunc() {
  const float value = slider_value(VolumeSlider);
  keys::kVolume.set(value);
  if (SirenVolume) SirenVolume->volume = value;
}

void Setting::GyroSensitivity() {
  const float value = slider_value(GyroSlider);
  keys::kGyro.set(value);
  platform::car_controller_settings().tilt_sensitivity = value;
}

// The argument is the highlight to show and the value stored, whatever the mode: the scene's binding decides.
void Setting::choose_steering(int index) {
  show_only(controlsHower, index);
  keys::kControlsHowers.set(index);
}

void Setting::Steering(int index) {
  choose_steering(index);
  platform::car_controller_settings().steering_mode = platform::SteeringMode::Wheel;
}

void Setting::Gyro(int index) {
  choose_steering(index);
  platform::car_controller_settings().steering_mode = platform::SteeringMode::Tilt;
}

void Setting::button(int index) {
  choose_steering(index);
  platform::car_controller_settings().steering_mode = platform::SteeringMode::Buttons;
}

void Setting::MoreGameBtn() { platform::device().open_url(core::links::developer_page_url()); }
void Setting::PrivacyPolicyBtn() { platform::device().open_url(core::links::kPrivacyPolicyUrl); }
void Setting::RateUSBtn() {
  platform::device().open_url(core::links::market_details_url(platform::device().application_id()));
}

AMB_REGISTER_COMPONENT(Setting) {
  b.field("SirenVolume", &Setting::SirenVolume);
  b.field("VolumeSlider", &Setting::VolumeSlider);
  b.field("GyroSlider", &Setting::GyroSlider);
  b.field("QualityTxt", &Setting::QualityTxt);
  b.field("QualityLeft", &Setting::QualityLeft);
  b.field("QualityRight", &Setting::QualityRight);
  b.field("ShadowTxt", &Setting::ShadowTxt);
  b.field("ShadowLeft", &Setting::ShadowLeft);
  b.field("ShadowRight", &Setting::ShadowRight);
  b.field("controlsHower", &Setting::controlsHower);
  b.field("Coins", &Setting::Coins);
  b.field("qualityindex", &Setting::qualityindex);
  b.field("shadowindex", &Setting::shadowindex);
  b.op("QualityBtnRight", &Setting::QualityBtnRight);
  b.op("QualityBtnLeft", &Setting::QualityBtnLeft);
  b.op("ShadowBtnRight", &Setting::ShadowBtnRight);
  b.op("ShadowBtnLeft", &Setting::ShadowBtnLeft);
  b.op("VolumeFunc", &Setting::VolumeFunc);
  b.op("GyroSensitivity", &Setting::GyroSensitivity);
  b.op("Steering", &Setting::Steering);
  b.op("Gyro", &Setting::Gyro);
  b.op("button", &Setting::button);
  b.op("MoreGameBtn", &Setting::MoreGameBtn);
  b.op("RateUSBtn", &Setting::RateUSBtn);
  b.op("PrivacyPolicyBtn", &Setting::PrivacyPolicyBtn);
}

}  // namespace menu
