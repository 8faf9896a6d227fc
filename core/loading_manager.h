// The loading screen: loads the next scene in the background and enters it on the player's tap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace core {

class LoadingManager : public platform::Component {
  AMB_COMPONENT(LoadingManager)
 public:
  static LoadingManager* instance;

  platform::Image* loadingBar = nullptr;
  platform::Button* LoadButton = nullptr;
  platform::GameObject* LoadingWindow = nullptr;
  /// The video promotion handler that plays while loading; may be empty.
  platform::GameObject* promotionHandler = nullptr;
  std::vector<std::string> TipStrings;
  platform::Text* TipText = nullptr;
  platform::Text* LoadingTotalScore = nullptr;
  std::string unloadSceneName;
  std::string loadingSceneName;
  std::shared_ptr<platform::SceneLoad> operation;

  void awake() override;
  void start() override;
  void on_destroy() override;

  void LoadLevel(const std::string& LoadSceneName, const std::string& UnloadSceneName);
  void SwitchScene();
  void CancelOperation();
  void updatescore();

 private:
  platform::Routine LoadAsynchronously(std::string scene);
};

}  // namespace core
