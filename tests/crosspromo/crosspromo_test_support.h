// A headless game over a throwaway data folder and a loopback server, for the cross-promotion tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/scenario_refs.h"
#include "crosspromo/video_cross_promotion_handler.h"
#include "engine/testing/loopback_server.h"
#include "engine/web/web_service.h"
#include "platform/files.h"
#include "platform/log.h"
#include "tests/support/temp_folder.h"

namespace crosspromo_test {

namespace fs = std::filesystem;

inline fs::path fixtures() { return fs::path(AMB_TEST_FIXTURES) / "crosspromo"; }
inline fs::path media(const std::string& name) { return fixtures() / "media" / name; }

/// Collects log lines while alive, with exact-line lookups.
class LogLines final : public test::LogRecorder {
 public:
  int count(std::string_view line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line ? 1 : 0;
    return n;
  }
  bool has(std::string_view line) const { return count(line) > 0; }
};

using TempDir = test::TempFolder;

/// One start of the game on a scene of the fixtures, over a data folder that outlives it.
class Game {
 public:
  Game(const fs::path& data_dir, const std::string& scene) {
    app::HostConfig config;
    config.assets_dir = fixtures();
    config.data_dir = data_dir;
    host_ = std::make_unique<app::GameHost>(config);
    started_ = host_->start(scene);
  }
  ~Game() { host_->stop(); }

  bool started() const { return started_; }
  app::GameHost& host() { return *host_; }

  template <class T>
  T* component() {
    app::ScenarioRefs refs(host_->engine());
    std::string error;
    return dynamic_cast<T*>(refs.component(T::static_type().name, error));
  }
  platform::GameObject* object(const std::string& path) {
    app::ScenarioRefs refs(host_->engine());
    std::string error;
    return refs.object(path, error);
  }

  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) host_->frame(dt);
  }
  /// Runs frames until done holds; between frames it waits on the sockets of pending downloads (never
  /// on a clock), for at most timeout of real time overall.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                 float dt = 1.0f / 60) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      host_->frame(dt);
      if (auto* web = engine::web_service(); web && web->pending_count() > 0)
        web->pump_until([web] { return web->pending_count() == 0; }, std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::unique_ptr<app::GameHost> host_;
  bool started_ = false;
};

/// A file's whole contents ("" when it cannot be read).
inline std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The names of the files in a folder.
inline std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

/// A data folder whose video promotion cache holds version 1 (one app, its video and icon) served by a
/// loopback server, and what those files held before the test touched them.
class CachedVideoPromotion : public ::testing::Test {
 protected:
  std::string descriptor(int version) const {
    return "{\"Version\": " + std::to_string(version) + ", \"AppsList-Android\": [{\"AppTitle\": \"A\", \"VideoURL\": \"" +
           server_.url("/v.mp4") + "\", \"IconURL\": \"" + server_.url("/i.png") +
           "\", \"LoadingImageURL\": \"-\", \"Id\": \"com.a\", \"IsFullScreen\": \"Yes\", \"IsLoading\": \"No\"}]}";
  }

  void SetUp() override {
    ASSERT_TRUE(server_.is_running());
    server_.set_route("/promo.json", engine::LoopbackRoute::text(descriptor(1)));
    server_.set_route("/v.mp4", engine::LoopbackRoute::file_bytes(media("promo_a.mp4").string()));
    server_.set_route("/i.png", engine::LoopbackRoute::file_bytes(media("icon.png").string()));
    Game first(data_.path(), "CrossPromoVideo");
    ASSERT_TRUE(first.started());
    first.component<crosspromo::VideoCrossPromotionHandler>()->configFileUrl = server_.url("/promo.json");
    ASSERT_TRUE(first.run_until([] { return platform::file_exists("VideoCrossPromo_0.mp4") && platform::file_exists("Icon_0.png"); }));
    first.frames(3);
    before_descriptor_ = bytes_of(data_.path() / "VideoCrossPromotion.json");
    before_video_ = bytes_of(data_.path() / "VideoCrossPromo_0.mp4");
    before_names_ = names_in(data_.path());  // while the game still runs, its store's journal included
  }

  TempDir data_;
  engine::LoopbackServer server_;
  std::string before_descriptor_;
  std::string before_video_;
  std::set<std::string> before_names_;
};

}  // namespace crosspromo_test
