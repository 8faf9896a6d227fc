// Steady-state steps must not touch the heap: counts C++ and Bullet allocations around a busy scene.
//
// This file replaces the global allocation functions for the whole test program;
// they only count while a test asks them to.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/physics_world.h"

namespace {

// The replaced operators serve the whole program and may run on several threads, hence the
// atomics. Relaxed order is enough because the counter guards no other data.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// The call is counted before malloc runs, so a failed request counts as well. A size of zero
// becomes 1, because malloc(0) may return null and operator new would take that for a lack of
// memory.
void* counted_malloc(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

void* counted_aligned(std::size_t size, std::align_val_t align) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t alignment = static_cast<std::size_t>(align);
  // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
  // 40 bytes at alignment 32 give (40 + 31) / 32 * 32 = 64. Zero stays zero here and is replaced
  // by one full alignment unit below.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

// Bullet takes its memory through its own hooks and not through operator new, so without this pair
// its allocations would go uncounted.
void* bullet_alloc(std::size_t size) { return counted_malloc(size); }
void bullet_free(void* block) { std::free(block); }

}  // namespace

// The throwing forms turn null into bad_alloc, while the nothrow forms below return the null.
// Array forms forward or call the counter directly, so one request is counted once.
void* operator new(std::size_t size) {
  if (void* p = counted_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = counted_aligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return counted_aligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return counted_aligned(size, align);
}
// Memory from malloc and from aligned_alloc may both be released with free, so all the delete
// forms share it. The new and delete forms must be replaced together, or a block could reach a
// deallocator that does not belong to its allocator.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace engine {
namespace {

constexpr float kStep = 0.02f;

// A level in miniature: resting boxes, zones, a lift that passes through a zone,
// and a box that keeps being dropped, so every kind of event happens again and again.
class BusyScene {
 public:
  BusyScene() : world_(128) {
    BoxDef ground;
    ground.half_extents = {60, 0.5f, 60};
    ground.position = {0, -0.5f, 0};
    world_.add_box(ground);
    // The boxes form a grid of six columns and five rows, 2 apart, each row starting 0.01 higher
    // than the one before. Box 29 has column 5 and row 4 and lands at (10, 0.54, 8).
    for (int i = 0; i < 30; ++i) {
      BoxDef box;
      box.kind = BodyKind::Dynamic;
      box.position = {static_cast<float>(i % 6) * 2.0f, 0.5f + static_cast<float>(i / 6) * 0.01f,
                      static_cast<float>(i / 6) * 2.0f};
      world_.add_box(box);
    }
    // Zone i reaches from 4i - 1.5 to 4i + 1.5 along x. The first row's boxes at x 0, 4 and 8
    // therefore stand in zones 0, 1 and 2, which gives stay events even when nothing else moves.
    for (int i = 0; i < 6; ++i) {
      BoxDef zone;
      zone.is_trigger = true;
      zone.half_extents = {1.5f, 1, 1.5f};
      zone.position = {static_cast<float>(i) * 4.0f, 1, 0};
      world_.add_box(zone);
    }
    BoxDef lift;
    lift.kind = BodyKind::Kinematic;
    lift.position = {20, 5, 20};
    lift_ = world_.add_box(lift);
    BoxDef dropped;
    dropped.kind = BodyKind::Dynamic;
    dropped.position = {30, 3, 30};
    dropped_ = world_.add_box(dropped);
  }

  // One frame of the game's use: step, read events and moved poses, one line cast.
  void frame(int n) {
    // The lift jumps into the middle of zone 0 and leaves ten frames later, so an enter and an
    // exit come round every 20 frames.
    if (n % 20 == 0) world_.set_pose(lift_, {0, 1, 0}, {});
    if (n % 20 == 10) world_.set_pose(lift_, {20, 5, 20}, {});
    // The velocity is cleared along with the pose, or the box would start its next fall with
    // whatever speed it had left.
    if (n % 60 == 0) {
      world_.set_pose(dropped_, {30, 3, 30}, {});
      world_.set_linear_velocity(dropped_, {0, 0, 0});
    }
    world_.step(kStep);
    for (const ContactEvent& e : world_.events()) events_seen_ += e.a != 0;
    // The poses are read and thrown away, because this way of reading must be free of allocations
    // too.
    for (ColliderId id : world_.moved()) {
      platform::Vec3 p;
      platform::Quat q;
      world_.pose(id, p, q);
    }
    // The line runs straight down through the origin and meets the ground slab at least, so each
    // frame adds exactly one hit.
    hits_ += world_.line_cast({0, 10, 0}, {0, -10, 0}).has_value();
  }

  long events_seen_ = 0;
  long hits_ = 0;

 private:
  PhysicsWorld world_;
  ColliderId lift_ = kNoCollider;
  ColliderId dropped_ = kNoCollider;
};

TEST(StepAllocation, steady_state_frames_do_not_allocate) {
  // The hooks go in before the scene exists, so that what Bullet allocates for the scene is also
  // freed by the matching function. For the same reason the inner block destroys the scene before
  // the hooks are reset.
  btAlignedAllocSetCustom(bullet_alloc, bullet_free);
  {
    BusyScene scene;
    // The counter runs on from the warm-up into the measured loop. Since 240 is a multiple of both
    // 20 and 60, the measured half repeats the same lift and drop cycles that the warm-up has
    // already been through.
    int n = 0;
    for (; n < 240; ++n) scene.frame(n);  // warm-up: pools and buffers reach their size
    const long events_before = scene.events_seen_;

    g_allocations = 0;
    g_counting = true;
    for (; n < 480; ++n) scene.frame(n);
    // Counting stops before the checks, because the test framework may allocate on its own
    // account.
    g_counting = false;

    EXPECT_EQ(g_allocations.load(), 0);
    // More than one event per frame on average is asked for, as a scene gone quiet would pass the
    // allocation check without testing much.
    EXPECT_GT(scene.events_seen_ - events_before, 240) << "the scene should keep producing events";
    EXPECT_EQ(scene.hits_, 480);
  }
  // Null arguments put Bullet's default functions back for the tests that follow.
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
}  // namespace engine
