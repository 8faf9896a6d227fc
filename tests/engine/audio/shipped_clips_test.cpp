// The clips the game ships decode in the mixer, and the length the engine reads from each header
// (what headless runs go by) is the length the mixer plays.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/clip_bank.h"
#include "engine/audio/audio_output.h"
#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"
#include "platform/assets.h"

namespace {

TEST(ShippedClips, each_decodes_and_plays_as_long_as_its_header_says) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path assets = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  engine::Engine engine(engine::EngineConfig{assets});
  std::string error;
  ASSERT_TRUE(engine::audio::start(engine, &error)) << error;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  const double bytes_per_second = frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8);

  engine::audio::ClipBank bank(engine.assets());
  int clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "clips")) {
    const std::string path = "clips/" + entry.path().filename().string();
    SCOPED_TRACE(path);
    auto clip = engine.assets().clip(path, error);
    ASSERT_TRUE(clip) << error;
    Mix_Chunk* chunk = bank.get(path);
    ASSERT_NE(chunk, nullptr);
    EXPECT_NEAR(chunk->alen / bytes_per_second, clip->length_s, 0.01);
    EXPECT_GT(clip->length_s, 0.01f);
    ++clips;
  }
  EXPECT_GE(clips, 10);
  bank.clear();
  engine::audio::stop();
}

}  // namespace
