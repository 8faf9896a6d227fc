// Plays the game by itself, headless: menu, three levels, home, a purchase; a line per step.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/game_host.h"

namespace app {

class Autoplay final : public engine::EngineObserver {
 public:
  explicit Autoplay(GameHost& host);
  /// Plays from the first scene; returns the exit status (0 when every step went as it should).
  int run();

  void before_physics_step() override;

 private:
  bool wait_until(const std::function<bool()>& done, float seconds, const std::string& what);
  bool press(const std::string& ref);
  bool call(const std::string& type_op, const std::vector<nlohmann::json>& args = {});
  std::optional<nlohmann::json> field(const std::string& type_field);
  bool active(const std::string& ref);
  bool enter_loaded_scene(const std::string& scene);
  bool play_level(int round);
  bool buy_cheapest_vehicle();
  void say(const std::string& line);
  void frame() { host_.frame(1.0f / 60.0f); }

  GameHost& host_;
  std::string hold_ref_;
  std::string hold_target_;
};

}  // namespace app
