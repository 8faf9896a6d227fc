// The ambulance's start placement and its trigger and collision handling.
#include "gameplay/player.h"

#include <string_view>

#include "core/settings_keys.h"
#include "gameplay/agent_path.h"
#include "gameplay/level_handler.h"
#include "gameplay/traffice_or_human_check.h"
#include "gameplay/ui_manager.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/time.h"

namespace gameplay {

using platform::GameObject;

// Set in start and cleared in on_destroy, so it is null before the ambulance has started and after
// it is gone.
_Player* _Player::instance = nullptr;

namespace {

// These two tags mark the colliders that fill the loading bar; they are compared exactly, so they
// must match the tags in the scene.
constexpr std::string_view kPickPatient = "PickPatient";
constexpr std::string_view kParkPos = "ParkPos";

void set_active(GameObject* o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace

// The slot must not outlive the scene: a late reward or call would reach freed memory.
void _Player::on_destroy() {
  // Clears the slot only if it still points here, so destroying one ambulance doesn't wipe out
  // another that started later.
  if (instance == this) instance = nullptr;
}

// The ambulance is placed first because the traffic spawner then copies its pose and is parented
// to it, travelling along from there. Without a tagged start point the ambulance stays where the
// scene put it.
void _Player::start() {
  instance = this;
  if (GameObject* start_point = platform::find_with_tag("PlayerPos")) {
    PlayerPos = &start_point->transform();
    transform().set_position(PlayerPos->position());
    transform().set_rotation(PlayerPos->rotation());
  }
  if (GameObject* spawner = platform::find_with_tag("TrafficSpawner")) {
    TrafficSpawner = spawner;
    spawner->transform().set_position(transform().position());
    spawner->transform().set_rotation(transform().rotation());
    spawner->transform().set_parent(&transform(), true);
  }
}

void _Player::show_bar(float amount) const {
  if (_UIManager::instance && _UIManager::instance->PickPatientBar)
    _UIManager::instance->PickPatientBar->fill_amount = amount;
}

// Visibility and response change together, so faded-out controls don't stay interactable.
void _Player::set_controls(bool shown) const {
  if (!_UIManager::instance || !_UIManager::instance->Controler) return;
  _UIManager::instance->Controler->alpha = shown ? 1.0f : 0.0f;
  _UIManager::instance->Controler->interactable = shown;
}

void _Player::set_kinematic(bool on) {
  if (auto* body = game_object().get_component<platform::Rigidbody>()) body->set_kinematic(on);
}

// Adds 0.01 per physics step of contact, so the bar needs about 100 steps to pass 1.0. The step
// that passes it still only draws the bar; the zone's action runs on the next contact.
void _Player::on_trigger_stay(platform::Collider& other) {
  const std::string& tag = other.game_object().tag();
  const bool pick = tag == kPickPatient;
  if (!pick && tag != kParkPos) return;
  // The tagged collider is a child of its zone. The parent is what gets remembered and destroyed,
  // so a collider without one is ignored.
  platform::Transform* zone = other.transform().parent();
  // Destruction waits for the end of the frame, so more contacts can arrive from a zone that is
  // already done; without this check a drop-off could complete twice.
  if (!zone || &zone->game_object() == finished_zone_) return;
  if (!advance_bar(fillbaramount)) {
    show_bar(fillbaramount);
    return;
  }
  if (pick) {
    pick_up(zone->game_object());
  } else {
    drop_off(zone->game_object());
  }
}

// Leaving a zone early loses all progress: the next visit fills from zero.
void _Player::on_trigger_exit(platform::Collider& other) {
  const std::string& tag = other.game_object().tag();
  if (tag != kPickPatient && tag != kParkPos) return;
  fillbaramount = 0.0f;
  show_bar(0.0f);
}

// Starts a timed sequence, counted from here: at 2 s WaitForAnimation switches to the cut-scene,
// at 5 s waitForCut replays the fade, at 6 s CutsceneOff switches back, and at 8 s
// WaitforPickPatient returns control.
void _Player::pick_up(GameObject& zone) {
  finished_zone_ = &zone;
  // Holds the ambulance out of the physics simulation during the cut-scene; WaitforPickPatient
  // must release it again.
  set_kinematic(true);
  if (AgentPath::instance) {
    if (GameObject* next = platform::find_with_tag("SlideStart")) AgentPath::instance->goal = &next->transform();
  }
  platform::destroy(&zone);
  set_controls(false);
  // The drop-off fills the same counter. Left past full, it would complete on the first contact
  // there, with no waiting.
  fillbaramount = 0.0f;
  show_bar(0.0f);
  if (_UIManager::instance) set_active(_UIManager::instance->FadeInOut, true);
  if (LevelHandler* level = LevelHandler::live()) set_active(level->Mission, true);
  invoke("WaitForAnimation", 2.0f);
  invoke("WaitforPickPatient", 8.0f);
}

void _Player::WaitForAnimation() {
  if (LevelHandler* level = LevelHandler::live()) set_active(level->Patient, false);
  if (MainCamera) MainCamera->set_enabled(false);
  if (Door) Door->set_enabled(true);
  set_active(stacher, true);
  set_active(Doctor, true);
  // Both delays count from this call. The one written second fires first, so the fade restarts one
  // second before the main camera comes back.
  invoke("CutsceneOff", 4.0f);
  invoke("waitForCut", 3.0f);
}

void _Player::waitForCut() {
  // Off and on again so the fade overlay plays once more.
  if (!_UIManager::instance) return;
  set_active(_UIManager::instance->FadeInOut, false);
  set_active(_UIManager::instance->FadeInOut, true);
}

// Undoes the switch made by WaitForAnimation, except that the level's Patient stays hidden.
void _Player::CutsceneOff() {
  if (MainCamera) MainCamera->set_enabled(true);
  if (Door) Door->set_enabled(false);
  set_active(stacher, false);
  set_active(Doctor, false);
}

// Last step of the pick-up: activates the parking point and reverses the hidden controls and the
// kinematic body set by pick_up.
void _Player::WaitforPickPatient() {
  set_controls(true);
  if (LevelHandler* level = LevelHandler::live()) set_active(level->ParkPoint, true);
  if (_UIManager::instance) set_active(_UIManager::instance->FadeInOut, false);
  set_kinematic(false);
}

// Unlike pick_up, this schedules nothing to bring the controls back, as the mission ends here.
void _Player::drop_off(GameObject& zone) {
  finished_zone_ = &zone;
  platform::destroy(&zone);
  set_controls(false);
  show_bar(0.0f);
  // Stored before MissionClearFunc, so whatever that call runs already finds the level marked as
  // completed.
  keys::kGameOver.set(keys::kLevelCompleted);
  if (_UIManager::instance) _UIManager::instance->MissionClearFunc();
}

// Sorts contacts by tag; the zones that fill the bar are left to on_trigger_stay.
void _Player::on_trigger_enter(platform::Collider& other) {
  GameObject& o = other.game_object();
  const std::string& tag = o.tag();
  _UIManager* ui = _UIManager::instance;
  if (tag == "DestroyMap") {
    DestroyMap = &o;
    LevelHandler* level = LevelHandler::live();
    if (level) set_active(level->Map, false);
    if (ui) set_active(ui->Map, false);
    if (level) {
      if (auto* box = level->GameOverCollider->get_component<platform::BoxCollider>()) box->set_enabled(true);
    }
    // The trigger switches itself off, so this branch runs once per trigger object.
    o.set_active(false);
  } else if (tag == "CheckPoint") {
    LastcheckPointPos = &o.transform();
    // Only the collider goes, which keeps the checkpoint from firing again while the object that
    // LastcheckPointPos points into stays active.
    if (auto* box = o.get_component<platform::BoxCollider>()) box->set_enabled(false);
    if (ui) {
      set_active(ui->checkPSave, true);
      ui->CheckPointSound();
    }
    invoke("CheckPoff", 3.0f);
  } else if (tag == "GameOver") {
    // The revive offer needs a connection and is made once per ambulance; otherwise the game-over
    // dialog opens at once.
    if (!platform::device().internet_reachable() || GameOverOnetimeCheck) {
      if (ui) ui->GameoverDialog();
      return;
    }
    if (ui) set_active(ui->RevivePanel, true);
    // The offer lapses after 5 seconds through waitforRevive, unless CancelReviveInvoke withdraws
    // the call first.
    invoke("waitforRevive", 5.0f);
    // Set when the offer is made, not when it is accepted, so declining uses it up as well.
    GameOverOnetimeCheck = true;
    platform::AudioListener::set_paused(true);
  }
}

void _Player::CheckPoff() {
  if (_UIManager::instance) set_active(_UIManager::instance->checkPSave, false);
}

void _Player::waitforRevive() {
  if (!_UIManager::instance) return;
  set_active(_UIManager::instance->RevivePanel, false);
  _UIManager::instance->GameoverDialog();
}

void _Player::CancelReviveInvoke() { cancel_invoke("waitforRevive"); }

void _Player::on_collision_enter(platform::Collider& other) {
  GameObject& o = other.game_object();
  if (o.tag() != "TrafficCar") return;
  auto* check = o.get_component<TrafficeOrHumanCheck>();
  if (!check || check->HumanCarCheck) return;  // cars of the traffic do nothing here
  hit_pedestrian(o, check->index);
}

void _Player::hit_pedestrian(GameObject& pedestrian, int index) {
  // The sign is tested before the cast to an unsigned type. An empty ragdoll slot is logged just
  // like a bad index, and the rest of the hit still plays out.
  if (index >= 0 && static_cast<std::size_t>(index) < HumanRagdol.size() && HumanRagdol[static_cast<std::size_t>(index)]) {
    platform::instantiate(*HumanRagdol[static_cast<std::size_t>(index)], pedestrian.transform().position(),
                          pedestrian.transform().rotation());
  } else {
    platform::log("_Player: pedestrian \"" + pedestrian.name() + "\" has ragdoll index " + std::to_string(index) +
                  " outside the " + std::to_string(HumanRagdol.size()) + " ragdolls");
  }
  // Comes after the ragdoll has taken over position and rotation, and happens even when no ragdoll
  // was found.
  pedestrian.set_active(false);
  platform::device().vibrate();
  _UIManager* ui = _UIManager::instance;
  if (ui && ui->clicksound && pedestrianHitClip) ui->clicksound->play_one_shot(pedestrianHitClip);
  if (ui) set_active(ui->pedestrianDialogue, true);
  platform::Time::set_time_scale(0.25f);
  invoke("Awi", 0.5f);
}

// Sets the scale to 1 rather than to an earlier value, so it overrides any other time scale in
// force by then.
void _Player::Awi() {
  platform::Time::set_time_scale(1.0f);
  if (_UIManager::instance) set_active(_UIManager::instance->pedestrianDialogue, false);
}

AMB_REGISTER_COMPONENT(_Player) {
  b.static_field(&_Player::instance);
  b.field("TrafficSpawner", &_Player::TrafficSpawner);
  b.field("HumanRagdol", &_Player::HumanRagdol);
  b.field("PlayerPos", &_Player::PlayerPos);
  b.field("stacher", &_Player::stacher);
  b.field("Doctor", &_Player::Doctor);
  b.field("Door", &_Player::Door);
  b.field("MainCamera", &_Player::MainCamera);
  b.field("pedestrianHitClip", &_Player::pedestrianHitClip);
  b.field("LastcheckPointPos", &_Player::LastcheckPointPos);
  b.field("GameOverOnetimeCheck", &_Player::GameOverOnetimeCheck);
  b.field("DestroyMap", &_Player::DestroyMap);
  b.field("fillbaramount", &_Player::fillbaramount);
  // The strings passed to invoke and cancel_invoke match these names; change both together.
  b.op("WaitForAnimation", &_Player::WaitForAnimation);
  b.op("waitForCut", &_Player::waitForCut);
  b.op("CutsceneOff", &_Player::CutsceneOff);
  b.op("WaitforPickPatient", &_Player::WaitforPickPatient);
  b.op("CheckPoff", &_Player::CheckPoff);
  b.op("waitforRevive", &_Player::waitforRevive);
  b.op("Awi", &_Player::Awi);
  b.op("CancelReviveInvoke", &_Player::CancelReviveInvoke);
}

}  // namespace gameplay
