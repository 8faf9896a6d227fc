// Scenes by name: loaded at once or in the background with activation held back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/async.h"

namespace platform {

/// A background scene load. While activation is held back it reports progress up to 0.9 and is never done.
class SceneLoad : public AsyncOperation {
 public:
  /// Whether the load may finish.
  virtual bool allow_scene_activation() const = 0;
  /// Lets the load finish: the loaded scene replaces the current one.
  virtual void set_allow_scene_activation(bool allow) = 0;
  /// The scene being loaded.
  virtual const std::string& scene_name() const = 0;
};

/// Replaces the current scene with the named one at the end of this frame.
void load_scene(std::string_view name);
/// Starts loading a scene in the background.
std::shared_ptr<SceneLoad> load_scene_async(std::string_view name, bool allow_activation = true);
/// Unloads a loaded scene in the background (nothing when it is not loaded).
void unload_scene_async(std::string_view name);
/// The name of the active scene.
const std::string& active_scene_name();
/// Asks the app to quit at the end of the frame.
void quit_application();

}  // namespace platform
