// Level set-up and the accident cut-scene.
#include "gameplay/level_handler.h"

#include <array>

#include "core/settings_keys.h"
#include "gameplay/player.h"
#include "gameplay/ui_manager.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"

namespace gameplay {

using platform::GameObject;

// Turns the stored level and vehicle numbers into a running level, in steps that share the stage
// pointers and the consistent_ flag. awake checks the lists, builds the level and finds its tagged
// objects; WaitAccidentCam, invoked after the cut-scene delay, hands over to driving; ReviveReward
// answers the bound reward. Both later steps return at once unless awake passed its checks, and a
// failed check goes through stop, which leaves the flag false.
LevelHandler* LevelHandler::instance = nullptr;

const monetization::RewardOwner kRewardOwner{"LevelHandler", {monetization::RewardReason::Revive}};

namespace {

constexpr float kAccidentCutSceneSeconds = 5.0f;

// For example, key LevelNo with value 31, size 30 and "levels" gives: "LevelNo" 31 is outside the
// 30 levels.
std::string out_of(const char* key, int value, std::size_t size, const char* what) {
  return "\"" + std::string(key) + "\" " + std::to_string(value) + " is outside the " + std::to_string(size) + " " +
         what;
}

bool in_range(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// The first failure wins, and each list's size is tested before its element is read. For
// PatientIndex only the length is checked, not the values.
std::string LevelHandler::check_indices(int level, int weapon) const {
  if (!in_range(level, Levels.size())) return out_of("LevelNo", level, Levels.size(), "levels");
  if (!Levels[static_cast<std::size_t>(level)]) return "level " + std::to_string(level) + " has no template";
  if (!in_range(level, LevelTimer.size())) return out_of("LevelNo", level, LevelTimer.size(), "level time limits");
  if (!in_range(level, PatientIndex.size())) return out_of("LevelNo", level, PatientIndex.size(), "patient indices");
  if (!in_range(weapon, Vehicles.size())) return out_of("WeaponNo", weapon, Vehicles.size(), "vehicles");
  if (!Vehicles[static_cast<std::size_t>(weapon)]) return "vehicle " + std::to_string(weapon) + " is missing";
  return {};
}

// Pass null for whatever is not built or switched on yet. With the flag false, live() returns
// nullptr, and since awake returns right after this call the cut-scene's end is never scheduled.
void LevelHandler::stop(const std::string& why, GameObject* level_root, GameObject* vehicle) {
  platform::log("LevelHandler: " + why);
  // Nothing of a half-built level may run: no ambulance, no stage, no cut-scene end.
  if (vehicle) vehicle->set_active(false);
  if (level_root) level_root->set_active(false);
  consistent_ = false;
}

// The slot must not outlive the scene: a late reward or call would reach freed memory.
void LevelHandler::on_destroy() {
  // Clears the slot only if it is still this object's, so that destroying an old set-up cannot
  // wipe out a newer one that has already taken it.
  if (instance == this) instance = nullptr;
  reward_.reset();
}

void LevelHandler::awake() {
  instance = this;
  // Bound before the checks, so a stopped level can still receive the reward; ReviveReward then
  // ignores it because consistent_ is false.
  reward_.bind(kRewardOwner, [this](monetization::RewardReason) { ReviveReward(); });
  const int level = keys::kLevelNo.get();
  const int weapon = keys::kWeaponNo.get();
  if (std::string bad = check_indices(level, weapon); !bad.empty()) return stop(bad, nullptr, nullptr);

  GameObject* level_root = platform::instantiate(*Levels[static_cast<std::size_t>(level)]);
  if (!level_root) return stop("level " + std::to_string(level) + " could not be built", nullptr, nullptr);
  GameObject* vehicle = Vehicles[static_cast<std::size_t>(weapon)];
  // Switched on before the tag search, which counts active objects, so tagged objects under this
  // ambulance are counted too.
  vehicle->set_active(true);

  // Every stage tag must name exactly one active object before anything is hidden.
  static constexpr std::array<const char*, 7> kTags = {"AccidentCam", "MainCamera", "ParkPos", "PickPatient",
                                                       "Patient",     "Mission",    "GameOver"};
  // Same order as kTags: the fixed indices below, such as found[6] for "GameOver", depend on it,
  // so a new tag belongs at the end.
  std::array<GameObject*, kTags.size()> found{};
  std::vector<GameObject*> matches;
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    matches.clear();
    platform::find_all_with_tag(kTags[i], matches);
    if (matches.size() != 1) {
      return stop("level " + std::to_string(level) + " has " + std::to_string(matches.size()) +
                      " active objects tagged \"" + kTags[i] + "\", expected 1",
                  level_root, vehicle);
    }
    found[i] = matches[0];
  }
  // "ParkPos" and "PickPatient" are only markers; the zone that gets shown and hidden is the
  // parent, so it has to exist.
  for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
    if (!found[i]->transform().parent())
      return stop(std::string("the object tagged \"") + kTags[i] + "\" needs its zone as parent", level_root, vehicle);
  }
  if (!found[1]->get_component<platform::Camera>())
    return stop("the object tagged \"MainCamera\" has no camera", level_root, vehicle);
  if (!found[6]->get_component<platform::BoxCollider>())
    return stop("the object tagged \"GameOver\" has no box collider", level_root, vehicle);

  // From here on all stage pointers are set, which is why the later steps use them without null
  // checks.
  consistent_ = true;
  AccidentCam = found[0];
  MainCamera = found[1];
  ParkPoint = &found[2]->transform().parent()->game_object();
  Patient = found[4];
  // Hidden only now, after the search for active objects. WaitAccidentCam opens just the pick-up
  // zone; this class does not show ParkPoint or Mission again.
  ParkPoint->set_active(false);
  PatientParkPoint = &found[3]->transform().parent()->game_object();
  PatientParkPoint->set_active(false);
  Mission = found[5];
  GameOverCollider = found[6];
  Mission->set_active(false);
  invoke("WaitAccidentCam", kAccidentCutSceneSeconds);
}

// The camera switch and the pick-up zone come first because they need only the level; a scene
// without a UI still gets them and this class's own Map.
void LevelHandler::WaitAccidentCam() {
  if (!consistent_) return;
  AccidentCam->set_active(false);
  if (auto* camera = MainCamera->get_component<platform::Camera>()) camera->set_enabled(true);
  PatientParkPoint->set_active(true);
  _UIManager* ui = _UIManager::instance;
  if (ui && ui->Controler) {
    ui->Controler->alpha = 1.0f;
    ui->Controler->interactable = true;
  }
  if (Map) Map->set_active(true);
  if (!ui) return;
  for (GameObject* o : {ui->Map, ui->SirenSound, ui->bgmusic})
    if (o) o->set_active(true);
}

void LevelHandler::ReviveReward() {
  if (!consistent_) return;
  _Player* player = _Player::instance;
  if (!player) return;
  if (_UIManager::instance && _UIManager::instance->onetimecheckComFailed) {
    // The run already ended (the offer lapsed while the ad played): a revive now would move a parked ambulance
    // and restart the countdown under the result screen.
    platform::log("LevelHandler: revive ignored, the run has ended");
    return;
  }
  // With no checkpoint reached, the level's start becomes the checkpoint and stays so for later
  // revives.
  if (!player->LastcheckPointPos) {
    if (GameObject* start = platform::find_with_tag("StartPosition")) player->LastcheckPointPos = &start->transform();
  }
  // Tested by object name, whereas the fallback above searches by tag, so the start object needs
  // "StartPosition" as both for this branch to run.
  if (player->LastcheckPointPos && player->LastcheckPointPos->game_object().name() == "StartPosition") {
    if (auto* box = GameOverCollider->get_component<platform::BoxCollider>()) box->set_enabled(false);
    if (player->DestroyMap) player->DestroyMap->set_active(true);
  }
  platform::AudioListener::set_paused(false);
  const int weapon = keys::kWeaponNo.get();
  // The vehicle number is read afresh from the settings, so awake's range check does not cover it
  // and is repeated here.
  if (player->LastcheckPointPos && in_range(weapon, Vehicles.size()) && Vehicles[static_cast<std::size_t>(weapon)]) {
    platform::Transform& vehicle = Vehicles[static_cast<std::size_t>(weapon)]->transform();
    vehicle.set_position(player->LastcheckPointPos->position());
    vehicle.set_rotation(player->LastcheckPointPos->rotation());
    // It comes back standing, not with the speed it went into the river with.
    if (auto* wheels = vehicle.game_object().get_component<platform::Vehicle>()) wheels->stop_motion();
    // Put back at rest: the speed it had when it went into the fail zone is no start for a revive.
    if (auto* body = vehicle.game_object().get_component<platform::Rigidbody>(); body && body->is_active_and_enabled())
      body->set_velocity({});
  }
  // Reached even if no ambulance could be moved, so the revive offer closes either way.
  if (_UIManager* ui = _UIManager::instance) {
    if (ui->RevivePanel) ui->RevivePanel->set_active(false);
    ui->ReviveTimeReset();
  }
  player->CancelReviveInvoke();
}

AMB_REGISTER_COMPONENT(LevelHandler) {
  b.static_field(&LevelHandler::instance);
  b.field("Levels", &LevelHandler::Levels);
  b.field("PatientIndex", &LevelHandler::PatientIndex);
  b.field("GameOverCollider", &LevelHandler::GameOverCollider);
  b.field("Vehicles", &LevelHandler::Vehicles);
  b.field("LevelTimer", &LevelHandler::LevelTimer);
  b.field("AccidentCam", &LevelHandler::AccidentCam);
  b.field("MainCamera", &LevelHandler::MainCamera);
  b.field("ParkPoint", &LevelHandler::ParkPoint);
  b.field("PatientParkPoint", &LevelHandler::PatientParkPoint);
  b.field("Patient", &LevelHandler::Patient);
  b.field("Map", &LevelHandler::Map);
  b.field("Mission", &LevelHandler::Mission);
  // awake invokes this operation by its text name, so the two strings must change together.
  b.op("WaitAccidentCam", &LevelHandler::WaitAccidentCam);
  b.op("ReviveReward", &LevelHandler::ReviveReward);
}

}  // namespace gameplay
