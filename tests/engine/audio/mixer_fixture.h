// A sound device under SDL's dummy driver and an engine with a scene of sources, for mixer tests.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "tests/support/temp_folder.h"

namespace test {

using platform::AudioListener;
using platform::AudioSource;

// A mono 16-bit WAV long enough that no clip ends on its own while a test runs.
inline void write_wav(const std::filesystem::path& file, float seconds) {
  constexpr std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data = samples * 2;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // The comma operator runs these writes from left to right, which the fixed order of the header
  // needs. For 5 s there are 110250 samples and so 220500 data bytes; the first size field holds
  // 36 more, for the header that follows it.
  out.write("RIFF", 4), u32(36 + data), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2);
  u16(2), u16(16), out.write("data", 4), u32(data);
  // A rising ramp from 0 to 49 x 200 = 9800 that repeats every 50 samples, or 441 times a second.
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i % 50) * 200));
}

// The constructor builds the engine, the clips and an active scene, and SetUp then opens the sound
// device on that engine. The asset folder is declared before the engine because the engine is
// built from its path.
class Mixer : public testing::Test {
 protected:
  Mixer() : engine_(engine::EngineConfig{assets_.path()}) {
    write_wav(assets_.path() / "clips/long.wav", 5.0f);
    write_wav(assets_.path() / "clips/other.wav", 5.0f);
    scene_ = &engine_.world().add_scene("Test");
    engine_.world().set_active_scene(scene_);
  }

  // The driver variable has to be set before the start call, which opens the device.
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(engine::audio::start(engine_, &error)) << error;
  }

  void TearDown() override {
    engine::audio::stop();
    // Pause and volume belong to the listener as a whole and not to one engine, so they would
    // carry over into the next test.
    AudioListener::set_paused(false);
    AudioListener::set_volume(1.0f);
  }

  std::shared_ptr<platform::AudioClip> clip(const char* path) {
    std::string error;
    auto c = engine_.assets().clip(path, error);
    EXPECT_TRUE(c) << error;
    return c;
  }

  // An active object with a source; its clip starts at once when it plays on awake.
  AudioSource& source(const char* clip_path, bool loop, bool play_on_awake = true) {
    platform::GameObject& o = engine_.world().create("Speaker", *scene_, nullptr);
    auto& s = static_cast<AudioSource&>(engine_.world().add_component(o, std::make_unique<AudioSource>()));
    if (clip_path) s.clip = clip(clip_path);
    s.loop = loop;
    s.play_on_awake = play_on_awake;
    // Comes last: activating the object is what triggers play on awake, so the clip and the flags
    // must already be in place.
    engine_.world().activate(o);
    return s;
  }

  int one_shots(const AudioSource& s) {
    // Room for eight channels, more than these tests keep sounding at once on one source.
    int channels[8];
    return engine::audio::one_shot_channels(s, channels, 8);
  }
  int first_one_shot(const AudioSource& s) {
    int channels[8];
    // -1 stands for no one-shot playing, since channel 0 is a valid one.
    return engine::audio::one_shot_channels(s, channels, 8) > 0 ? channels[0] : -1;
  }

  TempFolder assets_;
  engine::Engine engine_;
  engine::SceneRecord* scene_ = nullptr;
};

}  // namespace test
