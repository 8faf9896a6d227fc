// The ambulance: start placement and its contacts with the stage (loading bar, drop-off, checkpoints, fail zone, pedestrians).
#pragma once

#include <memory>
#include <vector>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace gameplay {

/// Sits on each ambulance; the active one turns trigger and collision contacts into mission events.
class _Player : public platform::Component {
  AMB_COMPONENT(_Player)
 public:
  static _Player* instance;
  /// Added per physics step while the ambulance stands in the pick-up or drop-off zone.
  static constexpr float kFillPerStep = 0.01f;

  platform::GameObject* TrafficSpawner = nullptr;
  std::vector<const platform::Prefab*> HumanRagdol;
  platform::Transform* PlayerPos = nullptr;
  platform::GameObject* stacher = nullptr;
  platform::GameObject* Doctor = nullptr;
  platform::Animator* Door = nullptr;
  platform::Camera* MainCamera = nullptr;
  std::shared_ptr<platform::AudioClip> pedestrianHitClip;
  platform::Transform* LastcheckPointPos = nullptr;
  bool GameOverOnetimeCheck = false;
  platform::GameObject* DestroyMap = nullptr;
  float fillbaramount = 0.0f;

  void start() override;
  void on_destroy() override;
  void on_trigger_enter(platform::Collider& other) override;
  void on_trigger_stay(platform::Collider& other) override;
  void on_trigger_exit(platform::Collider& other) override;
  void on_collision_enter(platform::Collider& other) override;

  // Delayed calls of the loading cut-scene, the checkpoint notice, the revive offer and the slow motion.
  void WaitForAnimation();
  void waitForCut();
  void CutsceneOff();
  void WaitforPickPatient();
  void CheckPoff();
  void waitforRevive();
  void Awi();
  /// Withdraws the pending end of the revive offer (the player chose).
  void CancelReviveInvoke();

  /// One physics step of the loading bar: true when the bar is already past full and the zone's action is due.
  static bool advance_bar(float& amount) {
    if (amount <= 1.0f) {
      amount += kFillPerStep;
      return false;
    }
    return true;
  }

 private:
  void show_bar(float amount) const;
  void set_controls(bool shown) const;
  void set_kinematic(bool on);
  void pick_up(platform::GameObject& zone);
  void drop_off(platform::GameObject& zone);
  void hit_pedestrian(platform::GameObject& pedestrian, int index);

  platform::GameObject* finished_zone_ = nullptr;  // a zone whose action ran; it goes at the end of the frame
};

}  // namespace gameplay
