// Checks that running tweens allocates nothing once they exist, by counting global new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/tween/tweener.h"

namespace {
// Counts the calls to global operator new in this program and compares the count before and after
// a stretch of tween work. Each test first creates its tweens and runs an update, so that setup
// costs fall outside the measured stretch. The replaced forms of new and delete must stay matched
// on malloc and free.
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacements for this test program; everything else behaves as usual.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for running out of memory, so an empty
  // request asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwarding to the single-object form counts an array allocation once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::TweenDef;
using engine::Tweener;
using platform::Ease;

long allocations() { return g_allocations.load(std::memory_order_relaxed); }

struct Sink {
  float f = 0;
  platform::Vec3 v;
  platform::Color c;
  int completions = 0;
};

TEST(TweenerAllocations, steady_updates_allocate_nothing) {
  Tweener tweener(64);
  Sink sink;
  TweenDef def;
  def.duration = 0.5f;
  def.ease = Ease::OutElastic;
  def.loops = -1;
  def.loop_type = TweenDef::LoopType::Yoyo;
  for (int i = 0; i < 20; ++i) {
    tweener.to_float(0, 1, def, [s = &sink](float x) { s->f = x; });
    tweener.to_vec3({}, {1, 2, 3}, def, [s = &sink](platform::Vec3 x) { s->v = x; });
    tweener.to_color({}, {1, 0, 0, 1}, def, [s = &sink](platform::Color x) { s->c = x; });
  }
  tweener.update(1.0f / 60, 1.0f / 60);

  const long before = allocations();
  for (int frame = 0; frame < 600; ++frame) tweener.update(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(allocations() - before, 0);
}

TEST(TweenerAllocations, finishing_and_restarting_within_capacity_allocates_nothing) {
  // Slots come back for reuse, so a UI that keeps firing short tweens settles down.
  Tweener tweener(8);
  Sink sink;
  TweenDef def;
  def.duration = 0.1f;
  auto fire = [&] {
    // These lambdas capture one pointer each; a larger capture could make a std::function
    // allocate, and fire also runs inside the measured stretch.
    tweener.to_float(0, 1, def, [s = &sink](float x) { s->f = x; }, [s = &sink] { ++s->completions; });
  };
  for (int i = 0; i < 8; ++i) fire();
  tweener.update(1.0f, 1.0f);

  const long before = allocations();
  for (int round = 0; round < 100; ++round) {
    for (int i = 0; i < 8; ++i) fire();
    tweener.update(0.05f, 0.05f);
    tweener.kill_all(round % 2 == 0);
    tweener.update(0.05f, 0.05f);
  }
  EXPECT_EQ(allocations() - before, 0);
  // The first 8 finish during warm-up. Each round gets only half way before kill_all, which
  // completes its 8 tweens in the 50 even rounds and drops them silently in the odd ones.
  EXPECT_EQ(sink.completions, 8 + 50 * 8);
}

}  // namespace
