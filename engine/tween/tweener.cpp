// The tween engine: slots reused in place, advanced in creation order, released only when safe.
#include "engine/tween/tweener.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {
namespace {

float usable_delta(float dt) { return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f; }

// Values that cannot mean anything (NaN, negative) get the nearest meaning instead of failing.
TweenDef sanitized(const TweenDef& def) {
  TweenDef d = def;
  if (!(d.duration > 0.0f)) d.duration = 0.0f;
  if (!(d.delay > 0.0f)) d.delay = 0.0f;
  if (d.loops == 0) d.loops = 1;
  if (d.loops < 0) d.loops = -1;
  return d;
}

}  // namespace

Tweener::CallbackScope::~CallbackScope() {
  if (--owner_.depth_ == 0 && owner_.has_dead_) owner_.release_dead();
}

Tweener::Tweener(std::size_t capacity) { grow(std::max<std::size_t>(capacity, 1)); }

TweenId Tweener::to_float(float from, float to, const TweenDef& def, std::function<void(float)> setter,
                          std::function<void()> on_complete) {
  return start({from, 0, 0, 0}, {to, 0, 0, 0}, def, Setter{std::move(setter)}, std::move(on_complete));
}

TweenId Tweener::to_vec2(platform::Vec2 from, platform::Vec2 to, const TweenDef& def,
                         std::function<void(platform::Vec2)> setter, std::function<void()> on_complete) {
  return start({from.x, from.y, 0, 0}, {to.x, to.y, 0, 0}, def, Setter{std::move(setter)},
               std::move(on_complete));
}

TweenId Tweener::to_vec3(platform::Vec3 from, platform::Vec3 to, const TweenDef& def,
                         std::function<void(platform::Vec3)> setter, std::function<void()> on_complete) {
  return start({from.x, from.y, from.z, 0}, {to.x, to.y, to.z, 0}, def, Setter{std::move(setter)},
               std::move(on_complete));
}

TweenId Tweener::to_color(platform::Color from, platform::Color to, const TweenDef& def,
                          std::function<void(platform::Color)> setter, std::function<void()> on_complete) {
  return start({from.r, from.g, from.b, from.a}, {to.r, to.g, to.b, to.a}, def, Setter{std::move(setter)},
               std::move(on_complete));
}

TweenId Tweener::start(const Values& from, const Values& to, const TweenDef& def, Setter setter,
                       std::function<void()> on_complete) {
  const std::uint32_t index = acquire_slot();
  Slot& slot = slots_[index];
  slot.id = next_id_;
  // Ids only grow, so a handle to a finished tween never names a newer one in a reused slot.
  next_id_ = next_id_ == std::numeric_limits<TweenId>::max() ? 1 : next_id_ + 1;
  slot.state = State::Live;
  slot.def = sanitized(def);
  slot.from = from;
  slot.to = to;
  slot.delay_left = slot.def.delay;
  slot.loop_time = 0.0f;
  slot.loop_index = 0;
  slot.setter = std::move(setter);
  slot.on_complete = std::move(on_complete);
  order_.push_back({slot.id, index});
  ++live_count_;
  return slot.id;
}

std::uint32_t Tweener::acquire_slot() {
  if (free_.empty()) grow(slots_.size() * 2);
  const std::uint32_t index = free_.back();
  free_.pop_back();
  return index;
}

void Tweener::grow(std::size_t new_count) {
  const std::size_t old_count = slots_.size();
  // Every slot can be in order_, free_ or dead_ at once at most, so these never reallocate
  // between two growths.
  order_.reserve(new_count);
  free_.reserve(new_count);
  dead_.reserve(new_count);
  for (std::size_t i = old_count; i < new_count; ++i) slots_.emplace_back();
  // Hand out low slots first: the free list is popped from the back.
  for (std::size_t i = new_count; i > old_count; --i) free_.push_back(static_cast<std::uint32_t>(i - 1));
}

Tweener::Slot* Tweener::find_live(TweenId id) {
  return const_cast<Slot*>(std::as_const(*this).find_live(id));
}

const Tweener::Slot* Tweener::find_live(TweenId id) const {
  if (id <= 0) return nullptr;
  for (const Entry& e : order_) {
    if (e.id == id) {
      const Slot& slot = slots_[e.slot];
      return slot.state == State::Live ? &slot : nullptr;
    }
  }
  return nullptr;
}

void Tweener::kill(TweenId id, bool complete) {
  CallbackScope scope(*this);
  Slot* slot = find_live(id);
  if (!slot) return;
  if (complete) {
    finish(*slot);
  } else {
    mark_dead(*slot);
  }
}

int Tweener::kill_target(const void* target, bool complete) {
  if (!target) return 0;
  CallbackScope scope(*this);
  int killed = 0;
  // Only tweens that existed when the call began; ones a callback starts now are left alone.
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Slot& slot = slots_[order_[i].slot];
    if (slot.state != State::Live || slot.def.target != target) continue;
    ++killed;
    if (complete) {
      finish(slot);
    } else {
      mark_dead(slot);
    }
  }
  return killed;
}

void Tweener::kill_all(bool complete) {
  CallbackScope scope(*this);
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Slot& slot = slots_[order_[i].slot];
    if (slot.state != State::Live) continue;
    if (complete) {
      finish(slot);
    } else {
      mark_dead(slot);
    }
  }
}

bool Tweener::is_active(TweenId id) const { return find_live(id) != nullptr; }

std::size_t Tweener::active_count() const { return live_count_; }

void Tweener::update(float game_dt, float real_dt) {
  if (depth_ > 0) return;  // from inside a callback: this frame's update is already under way
  game_dt = usable_delta(game_dt);
  real_dt = usable_delta(real_dt);
  CallbackScope scope(*this);
  // Indexing, not iterators: callbacks may append (and so reallocate) while we walk.
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Slot& slot = slots_[order_[i].slot];
    if (slot.state != State::Live) continue;
    advance(slot, slot.def.unscaled_time ? real_dt : game_dt);
  }
}

void Tweener::advance(Slot& slot, float dt) {
  if (dt <= 0.0f) return;
  if (slot.delay_left > 0.0f) {
    if (dt < slot.delay_left) {
      slot.delay_left -= dt;
      return;
    }
    dt -= slot.delay_left;
    slot.delay_left = 0.0f;
  }
  const TweenDef& def = slot.def;
  const bool endless = def.loops < 0;
  if (def.duration <= 0.0f) {
    if (endless) {
      apply(slot, platform::evaluate_ease(def.ease, 1.0f, def.overshoot, def.period));
    } else {
      finish(slot);
    }
    return;
  }

  slot.loop_time += dt;
  if (slot.loop_time >= def.duration) {
    // One big step may cross several loops (a hitch, a long unscaled pause).
    const float rest = std::fmod(slot.loop_time, def.duration);
    const float legs = std::round((slot.loop_time - rest) / def.duration);
    slot.loop_time = rest;
    if (endless) {
      // Only the direction of a yoyo matters, and a count would overflow eventually.
      slot.loop_index = (slot.loop_index + static_cast<std::int64_t>(std::fmod(legs, 2.0f))) % 2;
    } else if (legs >= static_cast<float>(def.loops - slot.loop_index)) {
      finish(slot);
      return;
    } else {
      slot.loop_index += static_cast<std::int64_t>(legs);
    }
  }

  const float fraction = slot.loop_time / def.duration;
  const bool backward = def.loop_type == TweenDef::LoopType::Yoyo && slot.loop_index % 2 == 1;
  apply(slot, platform::evaluate_ease(def.ease, backward ? 1.0f - fraction : fraction, def.overshoot, def.period));
}

void Tweener::apply(Slot& slot, float eased) {
  // This form lands exactly on `from` at 0 and on `to` at 1.
  Values v;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = slot.from[i] * (1.0f - eased) + slot.to[i] * eased;

  if (auto* set = std::get_if<std::function<void(float)>>(&slot.setter)) {
    if (*set) (*set)(v[0]);
  } else if (auto* set2 = std::get_if<std::function<void(platform::Vec2)>>(&slot.setter)) {
    if (*set2) (*set2)(platform::Vec2{v[0], v[1]});
  } else if (auto* set3 = std::get_if<std::function<void(platform::Vec3)>>(&slot.setter)) {
    if (*set3) (*set3)(platform::Vec3{v[0], v[1], v[2]});
  } else if (auto* set4 = std::get_if<std::function<void(platform::Color)>>(&slot.setter)) {
    if (*set4) (*set4)(platform::Color{v[0], v[1], v[2], v[3]});
  }
}

void Tweener::finish(Slot& slot) {
  // Dead first: the setter or on_complete may kill or complete this same id again.
  mark_dead(slot);
  const TweenDef& def = slot.def;
  const std::int64_t last_loop = def.loops < 0 ? 0 : def.loops - 1;
  const bool backward = def.loop_type == TweenDef::LoopType::Yoyo && last_loop % 2 == 1;
  apply(slot, platform::evaluate_ease(def.ease, backward ? 0.0f : 1.0f, def.overshoot, def.period));
  std::function<void()> done = std::exchange(slot.on_complete, nullptr);
  if (done) done();
}

void Tweener::mark_dead(Slot& slot) {
  slot.state = State::Dead;
  --live_count_;
  has_dead_ = true;
}

void Tweener::release_dead() {
  // Destroying a callback may run user destructors that call back into us; the scope keeps
  // those calls from releasing in the middle of this one.
  while (has_dead_) {
    has_dead_ = false;
    ++depth_;
    std::size_t kept = 0;
    for (const Entry& e : order_) {
      if (slots_[e.slot].state == State::Live) {
        order_[kept++] = e;
      } else {
        dead_.push_back(e.slot);
      }
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept), order_.end());
    // By index: a destructor that starts tweens may grow (and so move) this list.
    for (std::size_t i = 0; i < dead_.size(); ++i) {
      const std::uint32_t index = dead_[i];
      Slot& slot = slots_[index];
      Setter setter = std::exchange(slot.setter, Setter{});
      std::function<void()> done = std::exchange(slot.on_complete, nullptr);
      slot.state = State::Free;
      slot.id = 0;
      slot.def = TweenDef{};
      free_.push_back(index);
    }
    dead_.clear();
    --depth_;
  }
}

}  // namespace engine
