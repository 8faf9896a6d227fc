// TestSceneLoader: LoadingManager.LoadLevel on the scene's loading screen, then the hub's placement.
#include "demo/test_scene_loader.h"

#include <string>

#include "core/loading_manager.h"
#include "demo/demo_ads.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace demo {

namespace {

void load_level(const std::string& load_scene_name, const std::string& unload_scene_name) {
  if (core::LoadingManager* loading = core::LoadingManager::instance) {
    loading->LoadLevel(load_scene_name, unload_scene_name);
    return;
  }
  // A scene set up without a loading screen still gets where the button says.
  platform::log("TestSceneLoader: no loading screen, loading " + load_scene_name + " at once");
  platform::load_scene(load_scene_name);
}

}  // namespace

void TestSceneLoader::LoadSecondScene() {
  load_level("SecondScene", "FirstScene");
  demo::request(&monetization::AdsLoader::MainMenu_Ads, "MainMenu_Ads", "TestSceneLoader");
}

void TestSceneLoader::LoadFirstScene() {
  load_level("FirstScene", "SecondScene");
  demo::request(&monetization::AdsLoader::GameOver_HomeAds, "GameOver_HomeAds", "TestSceneLoader");
}

AMB_REGISTER_COMPONENT(TestSceneLoader) {
  b.op("LoadSecondScene", &TestSceneLoader::LoadSecondScene);
  b.op("LoadFirstScene", &TestSceneLoader::LoadFirstScene);
}

}  // namespace demo
