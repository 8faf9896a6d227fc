// Scenes by name from assets/scenes/: at once, or in the background with activation held back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class GameObject;
class Prefab;
}  // namespace platform

namespace engine {

class Engine;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  /// Switches to the named scene at the end of this frame.
  void load(std::string_view name);
  std::shared_ptr<platform::SceneLoad> load_async(std::string_view name, bool allow_activation);
  void unload(std::string_view name);
  const std::string& active_name() const;

  /// Loads a scene at once (the app's first scene, tests); false with error() when it is bad.
  bool load_now(std::string_view name);
  /// Builds a template's objects into the active scene and runs their lifecycle.
  platform::GameObject* instantiate(const platform::Prefab& prefab, const platform::Vec3* position,
                                    const platform::Quat* rotation);

  /// Advances background loads (once a frame, before the frame's work).
  void advance();
  /// Performs a pending switch (at the end of the frame).
  void end_of_frame();

  const std::string& last_error() const { return last_error_; }

 private:
  class Load;
  bool switch_to(const std::string& name, bool report_loaded);

  Engine& engine_;
  std::vector<std::shared_ptr<Load>> loads_;
  std::optional<std::string> pending_switch_;
  std::vector<std::string> pending_unloads_;
  std::string last_error_;
};

}  // namespace engine
