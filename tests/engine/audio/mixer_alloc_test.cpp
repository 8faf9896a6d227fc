// A steady frame of sound allocates nothing: counted by replacing global new in this program.
#include <atomic>
#include <new>

#include "tests/engine/audio/mixer_fixture.h"

namespace {
// Counts every allocation made through operator new, by replacing the global operators with
// versions that raise a counter and call malloc. The test warms up the mixer first, then compares
// the counter before and after 200 busy frames. The counter is atomic because allocations may come
// from other threads too. Direct calls to malloc, as in C libraries, are not counted.
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for a lack of memory, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using platform::AudioListener;
using platform::AudioSource;
using test::Mixer;

TEST_F(Mixer, steady_frames_with_one_shots_restarts_and_pauses_allocate_nothing) {
  AudioSource& siren = source("clips/long.wav", true);
  AudioSource& voice = source("clips/other.wav", false);
  AudioSource& clicks = source(nullptr, false, false);
  auto shot = clip("clips/other.wav");
  clicks.play_one_shot(shot);
  engine::audio::sync();  // decodes both clips

  const long before = g_allocations.load();
  for (int frame = 0; frame < 200; ++frame) {
    clicks.play_one_shot(shot, 0.5f);
    if (frame % 20 == 0) voice.play();
    siren.volume = static_cast<float>(frame % 10) / 10.0f;
    AudioListener::set_paused(frame % 30 == 0);
    engine::audio::sync();
    int channels[8];
    const int n = engine::audio::one_shot_channels(clicks, channels, 8);
    for (int i = 0; i < n; ++i) Mix_HaltChannel(channels[i]);  // each click ends before the next
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
