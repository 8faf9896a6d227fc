// The ad test console: a button per placement, scene jumps, and the debug text the hub's log lines go to.
#pragma once

#include <string_view>

#include "platform/reflect.h"
#include "platform/ui.h"

namespace core {

class TestCalling : public platform::Component {
  AMB_COMPONENT(TestCalling)
 public:
  /// The console of the current scene, if it has one.
  static TestCalling* instance;

  /// The console's log text.
  platform::Text* DebugText = nullptr;

  void awake() override;
  void on_destroy() override;

  /// Appends a line break and the line to the live console's text; dropped when there is no console.
  static void write_line(std::string_view line);

  // Placement requests, forwarded to the hub.
  void MainMenu_Ads();
  void PauseMenuAds();
  void Pause_RestartAds();
  void Pause_HomeAds();
  void GameOver_HomeAds();
  void GameOver_NextAds();
  void GameOver_RestartAds();
  void FreeCash();

  // Scene jumps, at once.
  void LoadTestScene();
  void LoadGameOver();
  void LoadMainMenu();
  void LoadPause();

  void ClearLog();
};

}  // namespace core
