// The mission display, for now the part the level set-up and the ambulance reach: bar, controls, panels, sounds.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace gameplay {

/// The gameplay scene's display controller. Holds the widgets that the set-up and the ambulance switch;
/// the countdown, pause and result screen come on top of it.
class _UIManager : public platform::Component {
  AMB_COMPONENT(_UIManager)
 public:
  static _UIManager* instance;

  platform::Image* PickPatientBar = nullptr;
  platform::CanvasGroup* Controler = nullptr;
  platform::AudioSource* clicksound = nullptr;
  platform::GameObject* FadeInOut = nullptr;
  platform::GameObject* Map = nullptr;
  platform::GameObject* RevivePanel = nullptr;
  platform::GameObject* SirenSound = nullptr;
  platform::GameObject* bgmusic = nullptr;
  platform::GameObject* pedestrianDialogue = nullptr;
  platform::GameObject* checkPSave = nullptr;
  std::shared_ptr<platform::AudioClip> checkpSaveclip;

  void start() override;

  /// Ends the run as failed: "GameOver" = "Crash", then the result screen.
  void GameoverDialog();
  /// Opens the result screen.
  void MissionClearFunc();
  /// Plays the checkpoint sound on the click source.
  void CheckPointSound();
  /// Restarts the countdown after a revive.
  void ReviveTimeReset();
};

}  // namespace gameplay
