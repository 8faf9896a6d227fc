// Plays the game by itself, headless: menu, three levels, home, a purchase; a line per step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_host.h"

namespace app {

class Autoplay final {
 public:
  explicit Autoplay(GameHost& host);
  /// Plays from the first scene; returns the exit status (0 when every step went as it should).
  int run();

  /// Every line said so far (the run's trace: the same seed gives the same lines).
  const std::vector<std::string>& lines() const { return lines_; }
  /// Simulated seconds each level took, from the end of its accident cut-scene to the drop-off.
  const std::vector<double>& level_times() const { return level_times_; }

 private:
  bool wait_until(const std::function<bool()>& done, float seconds, const std::string& what);
  bool press(const std::string& ref);
  bool call(const std::string& type_op, const std::vector<nlohmann::json>& args = {});
  std::optional<nlohmann::json> field(const std::string& type_field);
  bool active(const std::string& ref);
  bool enter_loaded_scene(const std::string& scene);
  bool play_level(int round);
  bool set_autopilot(bool on);
  std::string where() const;
  bool buy_cheapest_vehicle();
  void say(const std::string& line);
  void frame() { host_.frame(1.0f / 60.0f); }

  GameHost& host_;
  std::vector<std::string> lines_;
  std::vector<double> level_times_;
};

}  // namespace app
