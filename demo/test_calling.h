// The ad test console: a button per placement, scene jumps, and the debug text the hub's log lines go to.
#pragma once

#include <string_view>

#include "monetization/ad_debug_log.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace demo {

class TestCalling : public platform::Component, public monetization::AdDebugSink {
  AMB_COMPONENT(TestCalling)
 public:
  /// The console of the current scene, if it has one.
  static TestCalling* instance;

  /// The console's log text.
  platform::Text* DebugText = nullptr;

  ~TestCalling() override;

  void awake() override;
  void on_destroy() override;

  /// The hub's debug lines, while this console is open: a line break and the line, appended to its text.
  void write_debug_line(std::string_view line) override;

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

}  // namespace demo
