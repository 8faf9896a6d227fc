// TestCalling: forwards each placement to the hub, loads the test scenes at once, clears its log.
#include "demo/test_calling.h"

#include <string>

#include "demo/demo_ads.h"
#include "platform/scene.h"

namespace demo {

// A test console that passes button presses on to the ad hub and collects the hub's debug lines in
// a text. Between awake and on_destroy it is subscribed as a debug sink and reachable through the
// static instance. Placement buttons go through demo::request, which logs and returns when there
// is no hub, while the scene buttons load directly.
TestCalling* TestCalling::instance = nullptr;

namespace {
constexpr auto kCaller = "TestCalling";
using monetization::AdsLoader;
}  // namespace

// Also here: a console freed without its destroy hook must not stay subscribed.
TestCalling::~TestCalling() { monetization::unsubscribe_debug_lines(this); }

// If two consoles overlap, the one that woke last holds the instance, but both receive debug
// lines.
void TestCalling::awake() {
  instance = this;
  monetization::subscribe_debug_lines(this);
}

void TestCalling::on_destroy() {
  // A newer console may have taken the slot already; clearing it unconditionally would drop that
  // one.
  if (instance == this) instance = nullptr;
  monetization::unsubscribe_debug_lines(this);
}

void TestCalling::write_debug_line(std::string_view line) {
  // Without a text the line is dropped, not kept for later.
  if (!DebugText) return;
  std::string& text = DebugText->text;
  // The break comes before the line, so a log that was just cleared starts with an empty first
  // row.
  text += '\n';
  text += line;
}

// The member pointer picks the placement that runs; the string beside it serves only the log
// message when no hub is there, so keep the two in step.
void TestCalling::MainMenu_Ads() { demo::request(&AdsLoader::MainMenu_Ads, "MainMenu_Ads", kCaller); }
void TestCalling::PauseMenuAds() { demo::request(&AdsLoader::PauseMenuAds, "PauseMenuAds", kCaller); }
void TestCalling::Pause_RestartAds() { demo::request(&AdsLoader::Pause_RestartAds, "Pause_RestartAds", kCaller); }
void TestCalling::Pause_HomeAds() { demo::request(&AdsLoader::Pause_HomeAds, "Pause_HomeAds", kCaller); }
void TestCalling::GameOver_HomeAds() { demo::request(&AdsLoader::GameOver_HomeAds, "GameOver_HomeAds", kCaller); }
void TestCalling::GameOver_NextAds() { demo::request(&AdsLoader::GameOver_NextAds, "GameOver_NextAds", kCaller); }
void TestCalling::GameOver_RestartAds() {
  demo::request(&AdsLoader::GameOver_RestartAds, "GameOver_RestartAds", kCaller);
}
void TestCalling::FreeCash() { demo::request(&AdsLoader::FreeCash, "FreeCash", kCaller); }

void TestCalling::LoadTestScene() { platform::load_scene("Test"); }
void TestCalling::LoadGameOver() { platform::load_scene("GameOver"); }
void TestCalling::LoadMainMenu() { platform::load_scene("MainMenu"); }
void TestCalling::LoadPause() { platform::load_scene("Pause"); }

void TestCalling::ClearLog() {
  if (DebugText) DebugText->text.clear();
}

AMB_REGISTER_COMPONENT(TestCalling) {
  b.static_field(&TestCalling::instance);
  b.field("DebugText", &TestCalling::DebugText);
  b.op("MainMenu_Ads", &TestCalling::MainMenu_Ads);
  b.op("PauseMenuAds", &TestCalling::PauseMenuAds);
  b.op("Pause_RestartAds", &TestCalling::Pause_RestartAds);
  b.op("Pause_HomeAds", &TestCalling::Pause_HomeAds);
  b.op("GameOver_HomeAds", &TestCalling::GameOver_HomeAds);
  b.op("GameOver_NextAds", &TestCalling::GameOver_NextAds);
  b.op("GameOver_RestartAds", &TestCalling::GameOver_RestartAds);
  b.op("FreeCash", &TestCalling::FreeCash);
  b.op("LoadTestScene", &TestCalling::LoadTestScene);
  b.op("LoadGameOver", &TestCalling::LoadGameOver);
  b.op("LoadMainMenu", &TestCalling::LoadMainMenu);
  b.op("LoadPause", &TestCalling::LoadPause);
  b.op("ClearLog", &TestCalling::ClearLog);
}

}  // namespace demo
