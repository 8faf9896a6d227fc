// The tween engine: animates plain values (float, Vec2, Vec3, Color) through setter callbacks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "platform/ease.h"
#include "platform/math.h"

namespace engine {

using TweenId = int;  // > 0; the game stores these ints as handles

struct TweenDef {
  float duration = 1.0f;  // seconds per loop; 0 or less finishes on the first update
  platform::Ease ease = platform::Ease::OutQuad;
  float overshoot = 1.70158f;
  float period = 0.0f;
  float delay = 0.0f;  // seconds before the first value is set
  int loops = 1;       // -1 (any negative) = forever; 0 counts as 1
  enum class LoopType { Restart, Yoyo } loop_type = LoopType::Restart;
  bool unscaled_time = false;    // advance with real time instead of game time
  const void* target = nullptr;  // what it animates (for kill by target)
};

// Tweens run in creation order. A setter is first called on the first update after the delay,
// and on every update after that until the tween ends; a frame with no time passing calls
// nothing. Callbacks may create and kill tweens freely: tweens created during an update start
// advancing on the next one, and a killed tween's callbacks are released only once no callback
// of this tweener is running.
class Tweener {
 public:
  explicit Tweener(std::size_t capacity = 256);
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;

  // Animate a value from `from` to `to`, calling setter(value) every update; an empty setter
  // makes a plain timer. on_complete runs after the final value is set.
  TweenId to_float(float from, float to, const TweenDef& def, std::function<void(float)> setter,
                   std::function<void()> on_complete = {});
  TweenId to_vec2(platform::Vec2 from, platform::Vec2 to, const TweenDef& def,
                  std::function<void(platform::Vec2)> setter, std::function<void()> on_complete = {});
  TweenId to_vec3(platform::Vec3 from, platform::Vec3 to, const TweenDef& def,
                  std::function<void(platform::Vec3)> setter, std::function<void()> on_complete = {});
  TweenId to_color(platform::Color from, platform::Color to, const TweenDef& def,
                   std::function<void(platform::Color)> setter, std::function<void()> on_complete = {});

  // complete=true jumps to the end value (where the last loop ends) and calls on_complete.
  // Unknown or finished ids are ignored.
  void kill(TweenId id, bool complete = false);
  // Returns how many tweens were killed; a null target matches nothing.
  int kill_target(const void* target, bool complete = false);
  void kill_all(bool complete = false);

  bool is_active(TweenId id) const;

  // Advances every tween; game_dt is the scaled frame delta, real_dt the unscaled one.
  // Negative or non-finite deltas count as 0. Calling it from a tween callback does nothing.
  void update(float game_dt, float real_dt);

  std::size_t active_count() const;

 private:
  using Setter = std::variant<std::monostate, std::function<void(float)>, std::function<void(platform::Vec2)>,
                              std::function<void(platform::Vec3)>, std::function<void(platform::Color)>>;
  using Values = std::array<float, 4>;

  enum class State : std::uint8_t { Free, Live, Dead };

  struct Slot {
    TweenId id = 0;
    State state = State::Free;
    TweenDef def;
    Values from{};
    Values to{};
    float delay_left = 0.0f;
    float loop_time = 0.0f;         // seconds into the current loop
    std::int64_t loop_index = 0;    // finished loops; only its parity for endless tweens
    Setter setter;
    std::function<void()> on_complete;
  };

  struct Entry {
    TweenId id;
    std::uint32_t slot;
  };

  // Holds off releasing dead slots while any callback of ours may be on the stack.
  class CallbackScope {
   public:
    explicit CallbackScope(Tweener& owner) : owner_(owner) { ++owner_.depth_; }
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

   private:
    Tweener& owner_;
  };

  TweenId start(const Values& from, const Values& to, const TweenDef& def, Setter setter,
                std::function<void()> on_complete);
  std::uint32_t acquire_slot();
  void grow(std::size_t new_count);
  Slot* find_live(TweenId id);
  const Slot* find_live(TweenId id) const;
  void advance(Slot& slot, float dt);
  void apply(Slot& slot, float eased);
  void finish(Slot& slot);
  void mark_dead(Slot& slot);
  void release_dead();

  // Deque: growing it never moves a slot whose setter may be running.
  std::deque<Slot> slots_;
  std::vector<Entry> order_;          // live and not yet released tweens, in creation order
  std::vector<std::uint32_t> free_;   // slots ready for reuse
  std::vector<std::uint32_t> dead_;   // scratch list for release_dead
  TweenId next_id_ = 1;
  std::size_t live_count_ = 0;
  int depth_ = 0;
  bool has_dead_ = false;
};

}  // namespace engine
