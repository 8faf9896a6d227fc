// The loading screen's flow: window, bar held at 90 %, the load button, cancel.
#include "core/loading_manager.h"

#include <algorithm>

#include "core/settings_keys.h"
#include "platform/device.h"
#include "platform/log.h"

namespace core {

// Runs a scene load that waits for the player. LoadLevel shows the window and starts a routine
// that polls the load once a frame, fills the bar and unlocks the button at 0.9 progress;
// SwitchScene then lets the scene held in the shared operation activate. CancelOperation works
// from the two scene names LoadLevel stored. Separately, a repeating call copies the saved coin
// balance into the score text. The widget pointers are tested before use, so a screen may leave
// them unset.
LoadingManager* LoadingManager::instance = nullptr;

void LoadingManager::awake() { instance = this; }

// Clears the pointer only while it still names this object, so a manager that has since taken over
// in awake keeps its place.
void LoadingManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void LoadingManager::start() { invoke_repeating("updatescore", 1.0f, 1.0f); }

void LoadingManager::updatescore() {
  if (LoadingTotalScore) LoadingTotalScore->text = std::to_string(keys::kCoins.get());
}

void LoadingManager::LoadLevel(const std::string& LoadSceneName, const std::string& UnloadSceneName) {
  if (promotionHandler) {
    // Found by name: the promotion handler lives with the cross-promotion and may be absent.
    if (platform::Component* handler = promotionHandler->get_component("VideoCrossPromotionHandler")) {
      // An op the handler's type does not register comes back null, and the load goes on without a
      // promotion.
      if (const platform::OpInfo* play = handler->type().op("PlayLoadingCrossPromotion"))
        play->call(*handler, {}, nullptr);
    }
  }
  // The routine works from its own copy of the name, so it does not depend on the two fields
  // assigned after it.
  start_routine(LoadAsynchronously(LoadSceneName));
  unloadSceneName = UnloadSceneName;
  loadingSceneName = LoadSceneName;
  if (LoadingWindow) LoadingWindow->set_active(true);
  if (TipText && !TipStrings.empty()) {
    const int r = platform::device().random_range(0, static_cast<int>(TipStrings.size()));
    TipText->text = TipStrings[static_cast<std::size_t>(r)];
  }
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first co_await.
platform::Routine LoadingManager::LoadAsynchronously(std::string scene) {
  operation = platform::load_scene_async(scene, false);
  while (!operation->is_done()) {
    const float progress = operation->progress();
    // Progress is rescaled so that 0.9 reads as full: 0.45 gives 0.5, and anything above 0.9 is
    // clamped to 1.
    if (loadingBar) loadingBar->fill_amount = std::clamp(progress / 0.9f, 0.0f, 1.0f);
    if (progress >= 0.9f && LoadButton) {
      LoadButton->interactable = true;
      if (platform::Component* pulse = LoadButton->game_object().get_component("BubbleFast")) pulse->set_enabled(true);
    }
    co_await platform::next_frame();
  }
}

void LoadingManager::SwitchScene() {
  if (operation) operation->set_allow_scene_activation(true);
}

void LoadingManager::CancelOperation() {
  // Nothing was loaded yet, so there is no scene to go back to.
  if (unloadSceneName.empty()) {
    platform::log("LoadingManager: nothing to cancel");
    return;
  }
  platform::unload_scene_async(loadingSceneName);
  platform::load_scene(unloadSceneName);
}

}  // namespace core

namespace platform {

// The running load shows as the name of the scene it loads; scene data can only leave it empty.
template <>
struct Codec<std::shared_ptr<SceneLoad>> {
  // Returns an error text, or an empty string on success. Null clears the pointer; any other value
  // is refused and leaves v as it was.
  static std::string decode(const Json& j, std::shared_ptr<SceneLoad>& v, RefResolver&) {
    if (!j.is_null()) return "a background load cannot be set from data, got " + j.dump();
    v = nullptr;
    return {};
  }
  static Json encode(const std::shared_ptr<SceneLoad>& v) { return v ? Json(v->scene_name()) : Json(nullptr); }
};

}  // namespace platform

namespace core {

// Binding operation needs the Codec above, which therefore has to be declared before this block.
AMB_REGISTER_COMPONENT(LoadingManager) {
  b.static_field(&LoadingManager::instance);
  b.field("loadingBar", &LoadingManager::loadingBar);
  b.field("LoadButton", &LoadingManager::LoadButton);
  b.field("LoadingWindow", &LoadingManager::LoadingWindow);
  b.field("promotionHandler", &LoadingManager::promotionHandler);
  b.field("TipStrings", &LoadingManager::TipStrings);
  b.field("TipText", &LoadingManager::TipText);
  b.field("LoadingTotalScore", &LoadingManager::LoadingTotalScore);
  b.field("unloadSceneName", &LoadingManager::unloadSceneName);
  b.field("loadingSceneName", &LoadingManager::loadingSceneName);
  b.field("operation", &LoadingManager::operation);
  b.op("LoadLevel", &LoadingManager::LoadLevel);
  b.op("SwitchScene", &LoadingManager::SwitchScene);
  b.op("CancelOperation", &LoadingManager::CancelOperation);
  b.op("updatescore", &LoadingManager::updatescore);
}

}  // namespace core
