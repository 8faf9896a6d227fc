// The engine: owns the scene graph, the scheduler, the clock and the services, and runs frames.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/input_state.h"
#include "engine/core/run_state.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"

namespace platform {
class AudioSource;
class AudioClip;
}  // namespace platform

namespace engine {

class Physics;
class SceneManager;
class AssetCache;
class Tweener;
class RenderRecorder;
class Navigation;

/// What the engine tells the app (and the headless runner) about while it runs.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  virtual void on_scene_loaded(const std::string& name) {}
  virtual void on_scene_activated(const std::string& name) {}
  virtual void on_scene_error(const std::string& message) {}
  /// Before each physics step (the runner re-places held objects here).
  virtual void before_physics_step() {}
  /// A source played a clip once (the runner counts them per source and clip).
  virtual void on_one_shot(const platform::AudioSource& source, const platform::AudioClip* clip) {}
};

struct EngineConfig {
  std::filesystem::path assets_dir;
  /// Another folder laid out as assets/ whose files are found first (a scenario's fixture scenes).
  std::filesystem::path overlay_dir;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; platform calls go to it.
  static Engine& current();
  static bool has_current();

  World& world() { return world_; }
  Scheduler& scheduler() { return scheduler_; }
  Clock& clock() { return clock_; }
  Physics& physics() { return *physics_; }
  SceneManager& scenes() { return *scenes_; }
  AssetCache& assets() { return *assets_; }
  Tweener& tweens() { return *tweens_; }
  InputState& input() { return input_; }
  /// The selected control, the listener and the car settings of this run.
  RunState& run_state() { return run_state_; }
  RenderRecorder& render() { return *render_; }
  Navigation& navigation() { return *navigation_; }
  const EngineConfig& config() const { return config_; }
  /// Adds work done at the start of every frame (web transfers, device events).
  void add_pump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

  void set_observer(EngineObserver* observer) { observer_ = observer; }
  EngineObserver* observer() const { return observer_; }

  /// Runs one frame of `real_dt` seconds of real time.
  void run_frame(float real_dt);
  /// Sends the quit event to every component and tears the scenes down.
  void shutdown();
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  /// Sends the application pause event (the app went to the background) to every component.
  void send_application_pause(bool paused);
  /// The app goes to the background (true) or comes back (false): the window's focus loss and
  /// minimise, a scenario's app step. The event runs in the next frame; frames in the background
  /// only move real time on.
  void set_app_paused(bool paused) { app_paused_wanted_ = paused; }
  /// In the background (as of the last frame).
  bool app_paused() const { return app_paused_; }

 private:
  EngineConfig config_;
  Clock clock_;
  InputState input_;
  RunState run_state_;
  std::vector<std::function<void()>> pumps_;
  Scheduler scheduler_;
  World world_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<AssetCache> assets_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Tweener> tweens_;
  std::unique_ptr<RenderRecorder> render_;
  std::unique_ptr<Navigation> navigation_;
  EngineObserver* observer_ = nullptr;
  bool quit_requested_ = false;
  bool shut_down_ = false;
  bool app_paused_ = false;
  bool app_paused_wanted_ = false;
};

}  // namespace engine
