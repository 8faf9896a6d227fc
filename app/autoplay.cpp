// The autoplay driver: it plays through the same buttons and operations a player reaches.
#include "app/autoplay.h"

#include <algorithm>
#include <cstdio>

#include "app/scenario_refs.h"
#include "core/settings_keys.h"
#include "gameplay/chosen_vehicle.h"
#include "engine/core/scene_manager.h"
#include "platform/ui.h"

namespace app {

using nlohmann::json;

// Drives a running GameHost from the main menu through three levels and a garage purchase,
// stepping the frames itself. Objects, operations and fields are looked up by text reference on
// each use, so no pointer into a scene is kept while scenes change. The steps follow one pattern:
// wait for a condition with a time limit, act, run a frame, then check the next condition. A step
// that fails says why and returns false, which run() turns into exit status 1. The caller must
// have started the host's first scene before run().
Autoplay::Autoplay(GameHost& host) : host_(host) {}

void Autoplay::say(const std::string& line) {
  lines_.push_back(line);
  std::printf("autoplay: %s\n", line.c_str());
  // Flushed per line so that a piped trace is complete up to the last step even if the process
  // dies.
  std::fflush(stdout);
}

// Steps frames until done() holds. The condition is tested first, so one that already holds costs
// no frame and wins over a quit or a passed deadline. The limit counts on the engine's unscaled
// clock, not on the machine's.
bool Autoplay::wait_until(const std::function<bool()>& done, float seconds, const std::string& what) {
  const double deadline = host_.engine().clock().unscaled_time + seconds;
  while (!done()) {
    if (host_.engine().quit_requested() || host_.engine().clock().unscaled_time > deadline) {
      say("gave up waiting for " + what);
      return false;
    }
    frame();
  }
  return true;
}

// False for a reference that does not resolve as well as for an inactive object, so a wait on
// !active(...) also ends when the object is gone.
bool Autoplay::active(const std::string& ref) {
  ScenarioRefs refs(host_.engine());
  std::string error;
  platform::GameObject* o = refs.object(ref, error);
  return o && o->active_in_hierarchy() && !o->destroyed();
}

bool Autoplay::press(const std::string& ref) {
  ScenarioRefs refs(host_.engine());
  std::string error;
  platform::GameObject* o = refs.object(ref, error);
  auto* button = o ? o->get_component<platform::Button>() : nullptr;
  // The same conditions a player's tap depends on: a hidden or disabled button is refused rather
  // than invoked.
  if (!button || !o->active_in_hierarchy() || !button->is_interactable()) {
    say("cannot press " + ref + (error.empty() ? "" : ": " + error));
    return false;
  }
  platform::set_selected_object(o);
  button->invoke_press();
  // One frame lets the game react before the caller tests its next condition.
  frame();
  return true;
}

bool Autoplay::call(const std::string& type_op, const std::vector<json>& args) {
  ScenarioRefs refs(host_.engine());
  std::string error;
  // Splits at the first dot: "Menu_Manager.BuyConfirm" gives the component "Menu_Manager" and the
  // operation "BuyConfirm".
  const auto dot = type_op.find('.');
  platform::Component* c = refs.component(type_op.substr(0, dot), error);
  const platform::OpInfo* op = c ? c->type().op(type_op.substr(dot + 1)) : nullptr;
  if (!op) {
    say("cannot call " + type_op + (error.empty() ? "" : ": " + error));
    return false;
  }
  // An empty string from the operation means success. The frame below runs either way.
  error = op->call(*c, args, &refs);
  if (!error.empty()) say(type_op + ": " + error);
  frame();
  return error.empty();
}

std::optional<json> Autoplay::field(const std::string& type_field) {
  ScenarioRefs refs(host_.engine());
  platform::Component* c = nullptr;
  const platform::FieldInfo* f = nullptr;
  int index = -1;
  std::string error;
  if (!refs.field(type_field, c, f, index, error)) return std::nullopt;
  json value = f->get(*c);
  // An index past the end, or on a value that is no array, yields a JSON null inside the optional;
  // nullopt is kept for a reference that does not resolve.
  if (index >= 0) return value.is_array() && static_cast<std::size_t>(index) < value.size() ? value[index] : json();
  return value;
}

bool Autoplay::enter_loaded_scene(const std::string& scene) {
  // The loading screen holds at 90 % until its button is tapped, as a player would.
  if (!wait_until([&] { return active("LoadingManager.LoadButton") &&
                               field("LoadingManager.loadingBar").has_value() &&
                               [&] {
                                 // active() does not tell whether the button accepts a tap, and
                                 // press() would fail at once on a locked one, so the wait covers
                                 // that too.
                                 ScenarioRefs refs(host_.engine());
                                 std::string e;
                                 auto* o = refs.object("LoadingManager.LoadButton", e);
                                 auto* b = o ? o->get_component<platform::Button>() : nullptr;
                                 return b && b->is_interactable();
                               }(); },
                  10, "the loading screen"))
    return false;
  if (!press("LoadingManager.LoadButton")) return false;
  return wait_until([&] { return host_.engine().scenes().active_name() == scene; }, 5, "the scene " + scene);
}

bool Autoplay::set_autopilot(bool on) {
  ScenarioRefs refs(host_.engine());
  std::string error;
  platform::Component* pilot = refs.component("Autopilot", error);
  if (!pilot) {
    say("no autopilot: " + error);
    return false;
  }
  pilot->set_enabled(on);
  return true;
}

// The ambulance's place, to the centimetre, for the trace.
std::string Autoplay::where() const {
  const platform::Transform* car = gameplay::chosen_vehicle();
  if (!car) return "nowhere";
  const platform::Vec3 p = car->position();
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

bool Autoplay::play_level(int round) {
  // The stored level number counts from 0: a stored 0 is reported as "level 1".
  const int level = keys::kLevelNo.get() + 1;
  const std::string name = "level " + std::to_string(level);
  if (!wait_until([&] { return active("#PickPatient"); }, 10, "the end of the accident cut-scene")) return false;
  say(name + ": the accident cut-scene is over, driving to the patient");
  // The autopilot drives the real vehicle: along the route to the patient, then to the hospital.
  if (!set_autopilot(true)) return false;
  // Level times use the scaled game clock, unlike the limits in wait_until().
  const double started = host_.engine().clock().time;
  auto elapsed = [&] {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", host_.engine().clock().time - started);
    return std::string(text);
  };
  if (!wait_until([&] { return !active("#PickPatient"); }, 120, "the patient to be loaded")) return false;
  say(name + ": patient loaded after " + elapsed() + " at " + where());
  if (!wait_until([&] { return active("#ParkPos"); }, 12, "the loading cut-scene")) return false;
  // Read before the drop-off, so that the pay written by the tally falls between the two readings:
  // 500 before and 650 after is reported as 150 earned.
  const int before = keys::kCoins.get();
  if (!wait_until([&] { return !active("#ParkPos"); }, 120, "the drop-off")) return false;
  // Recorded at the drop-off, so a level that fails later, at the offer or the tally, still has
  // its entry.
  level_times_.push_back(host_.engine().clock().time - started);
  say(name + ": delivered after " + elapsed() + " at " + where());
  set_autopilot(false);
  // A delivery offers to double the pay by video; the autoplay declines and lets the tally run.
  if (!wait_until([&] { return active("_UIManager.DoubleRewardPanel"); }, 10, "the double-reward offer")) return false;
  if (!press("_UIManager.DoubleRewardPanel/NoThanksButton")) return false;
  // The tally counts up, writes the balance, then unlocks the result buttons.
  if (!wait_until(
          [&] {
            ScenarioRefs refs(host_.engine());
            std::string e;
            auto* o = refs.object("_UIManager.nextButton", e);
            auto* b = o ? o->get_component<platform::Button>() : nullptr;
            return b && o->active_in_hierarchy() && b->is_interactable();
          },
          20, "the result tally"))
    return false;
  const int after = keys::kCoins.get();
  say("level " + std::to_string(level) + ": " + keys::kGameOver.get() + ", earned " + std::to_string(after - before) +
      " coins, balance " + std::to_string(after));
  // Rounds 0 and 1 go on to the next level; round 2 returns to the main menu, where the garage
  // fields used afterwards are found.
  if (round < 2) {
    if (!press("_UIManager.nextButton")) return false;
    return enter_loaded_scene("GamePlay");
  }
  if (!call("_UIManager.MainMenu")) return false;
  if (!enter_loaded_scene("MainMenu")) return false;
  for (int i = 0; i < 30; ++i) frame();
  return true;
}

bool Autoplay::buy_cheapest_vehicle() {
  auto prices = field("Menu_Manager.VehiclePrice");
  auto panels = field("Menu_Manager.InfoPanel");
  if (!prices || !panels || !prices->is_array()) {
    say("the garage has no price list");
    return false;
  }
  const int coins = keys::kCoins.get();
  int best = -1;
  // Index 0 is never a candidate. With 500 coins and prices 0, 400, 900, 100, 300, index 1 is
  // taken first, 2 is too dear, 3 is skipped as a video vehicle, and 4 replaces 1 because 300 is
  // below 400.
  for (std::size_t i = 1; i < prices->size(); ++i) {
    // Setting bit 2 maps both 3 and 7 to 7; index 1 gives 5 and index 6 stays 6. These are indices
    // from 0, while the trace prints index + 1.
    const bool video = (i | 4) == 7;  // vehicles 3 and 7 are unlocked by video
    const std::string panel = (*panels)[i].is_string() ? (*panels)[i].get<std::string>() : "";
    // The last part of the panel's path names the ownership flag. Without a slash, rfind gives
    // npos, npos + 1 wraps to 0 and the whole string is used.
    const std::string name = panel.substr(panel.rfind('/') + 1);
    const bool owned = keys::vehicle_flag(name).get() != 0;
    const int price = (*prices)[i].get<int>();
    if (!video && !owned && price <= coins && (best < 0 || price < (*prices)[static_cast<std::size_t>(best)].get<int>()))
      best = static_cast<int>(i);
  }
  if (best < 0) {
    say("garage: no vehicle for sale within " + std::to_string(coins) + " coins");
    // Having nothing affordable is a normal outcome, so the run still succeeds.
    return true;
  }
  // One step right per index, which reaches the chosen vehicle only if the garage is showing index
  // 0.
  for (int i = 0; i < best; ++i) call("Menu_Manager.Rightbtn");
  const int price = (*prices)[static_cast<std::size_t>(best)].get<int>();
  if (!call("Menu_Manager.BuyBtnFunc") || !call("Menu_Manager.BuyConfirm")) return false;
  say("garage: bought vehicle " + std::to_string(best + 1) + " for " + std::to_string(price) + " coins, balance " +
      std::to_string(keys::kCoins.get()));
  return true;
}

int Autoplay::run() {
  say("starting at the splash; coins " + std::to_string(keys::kCoins.get()) + ", unlocked level " +
      std::to_string(keys::kUnlockLevel.get()));
  if (!wait_until([&] { return host_.engine().scenes().active_name() == "MainMenu"; }, 10, "the main menu")) return 1;
  for (int i = 0; i < 30; ++i) frame();  // let the menu start up, as a player's first glance does
  say("main menu; coins " + std::to_string(keys::kCoins.get()));
  // Go on from the newest unlocked level, so a second run continues where the first stopped.
  auto buttons = field("Menu_Manager.LevelBtn");
  // A missing or non-array field counts as 0 and ends the run below, since std::clamp needs an
  // upper bound that is not under its lower one.
  const int count = buttons && buttons->is_array() ? static_cast<int>(buttons->size()) : 0;
  if (count == 0) {
    say("the menu has no level buttons");
    return 1;
  }
  // Unlocked levels count from 1 and buttons from 0. With 10 buttons, level 3 picks index 2, level
  // 0 is raised to index 0 and level 12 is held at index 9.
  const int pick = std::clamp(keys::kUnlockLevel.get() - 1, 0, count - 1);
  // The select button takes the ambulance on show and opens the level list.
  if (!press("Menu_Manager.SelectBtn") || !press("Menu_Manager.LevelBtn[" + std::to_string(pick) + "]") ||
      !press("Menu_Manager.Levelbtnnextbtn"))
    return 1;
  say("starting level " + std::to_string(pick + 1));
  if (!enter_loaded_scene("GamePlay")) return 1;
  for (int round = 0; round < 3; ++round)
    if (!play_level(round)) return 1;
  say("back home; coins " + std::to_string(keys::kCoins.get()) + ", unlocked level " +
      std::to_string(keys::kUnlockLevel.get()));
  if (!buy_cheapest_vehicle()) return 1;
  say("done");
  return 0;
}

}  // namespace app
