// Level set-up of the gameplay scene: the chosen level and ambulance, the stage objects, the accident cut-scene.
#pragma once

#include <string>
#include <vector>

#include "monetization/reward_handlers.h"
#include "platform/reflect.h"

namespace gameplay {

/// Builds the chosen level when created, runs the 5-second accident cut-scene and then opens the pick-up leg.
/// A level whose data does not fit together is reported once and left stopped.
class LevelHandler : public platform::Component {
  AMB_COMPONENT(LevelHandler)
 public:
  static LevelHandler* instance;

  std::vector<const platform::Prefab*> Levels;
  std::vector<int> PatientIndex;
  platform::GameObject* GameOverCollider = nullptr;
  std::vector<platform::GameObject*> Vehicles;
  std::vector<int> LevelTimer;
  platform::GameObject* AccidentCam = nullptr;
  platform::GameObject* MainCamera = nullptr;
  platform::GameObject* ParkPoint = nullptr;
  platform::GameObject* PatientParkPoint = nullptr;
  platform::GameObject* Patient = nullptr;
  platform::GameObject* Map = nullptr;
  platform::GameObject* Mission = nullptr;

  void awake() override;
  void on_destroy() override;

  /// Ends the accident cut-scene: driving camera, pick-up zone, controls, minimap, siren and music.
  void WaitAccidentCam();
  /// Puts the ambulance back at its revive point after a rewarded ad.
  void ReviveReward();

  /// True once the set-up found consistent level data; false while stopped.
  bool consistent() const { return consistent_; }
  /// The set-up when it is running with consistent data, else nullptr.
  static LevelHandler* live() { return instance && instance->consistent_ ? instance : nullptr; }

 private:
  /// Checks "LevelNo" and "WeaponNo" against the lists; an empty text when they fit.
  std::string check_indices(int level, int weapon) const;
  void stop(const std::string& why, platform::GameObject* level_root, platform::GameObject* vehicle);

  bool consistent_ = false;
  monetization::RewardHandler reward_;  // the revive, while this is the scene's set-up
};

}  // namespace gameplay
