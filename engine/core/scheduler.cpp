// Delayed calls and routines. Both are plain lists scanned once a frame: there are few of them.
#include "engine/core/scheduler.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/reflect.h"

namespace engine {

using platform::Component;
using platform::RoutineWait;

// Keeps delayed calls and coroutines in two vectors and drives them through run_due_calls and
// resume_routines. Code run by either pass may schedule, cancel, start or stop entries, so
// cancelling and stopping only mark or empty them. running_calls_ counts the passes and resumes in
// progress, and sweep erases dead entries once it is back at zero, which keeps indexes valid
// meanwhile. The stored clock readings date whatever is started between passes.
Scheduler::Scheduler() {
  calls_.reserve(256);
  routines_.reserve(128);
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (Slot& s : routines_) {
    if (s.handle && !s.running) s.handle.destroy();
    s.handle = {};
  }
  routines_.clear();
  calls_.clear();
}

void Scheduler::invoke(Component& c, std::string_view op, float delay, float rate, bool repeat) {
  int index = c.type().op_index(op);
  if (index < 0) {
    platform::log("Invoke: " + c.type().name + " has no operation " + std::string(op));
    return;
  }
  // A delayed call has nothing to pass: refused here once rather than failing at every call.
  if (c.type().ops[static_cast<std::size_t>(index)].arity != 0) {
    platform::log("Invoke: " + c.type().name + "." + std::string(op) + " takes arguments");
    return;
  }
  // With the clock at 10, a delay of 2 is due at 12. A negative delay counts as 0 and is due at
  // the next pass.
  calls_.push_back({&c, index, game_now_ + std::max(0.0f, delay), rate, repeat, false});
}

void Scheduler::cancel(Component& c, std::string_view op) {
  int index = c.type().op_index(op);
  // An unknown operation gives a negative index, which matches nothing because invoke stores no
  // such call.
  for (Call& call : calls_)
    if (call.target == &c && call.op == index) call.cancelled = true;
  dirty_ = true;
}

void Scheduler::cancel_all(Component& c) {
  for (Call& call : calls_)
    if (call.target == &c) call.cancelled = true;
  dirty_ = true;
}

bool Scheduler::is_invoking(const Component& c, std::string_view op) const {
  int index = c.type().op_index(op);
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& call) { return call.target == &c && call.op == index && !call.cancelled; });
}

void Scheduler::run_due_calls(double now) {
  game_now_ = now;
  ++running_calls_;
  // Calls scheduled while this pass runs wait for the next frame.
  const std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled || calls_[i].due > now) continue;
    // Target and operation are copied out below because the operation may schedule more calls, and
    // growth of the vector would leave this reference dangling.
    Call& call = calls_[i];
    Component* target = call.target;
    int op = call.op;
    if (call.repeat) {
      // Stepping from the due time rather than from now keeps the beat: due at 1.0 with a rate of
      // 0.25 and run at 1.1, it is next due at 1.25. After a long frame it catches up by one call
      // per pass. The floor keeps a zero or negative rate moving forward.
      call.due += std::max(call.rate, 1e-4f);
    } else {
      // Marking comes before the call, so is_invoking is already false inside the operation, which
      // may schedule itself again.
      call.cancelled = true;
      dirty_ = true;
    }
    std::string error = target->type().ops[static_cast<std::size_t>(op)].call(*target, {}, nullptr);
    if (!error.empty()) platform::log("Invoke: " + target->type().ops[static_cast<std::size_t>(op)].name + " " + error);
  }
  --running_calls_;
  sweep();
}

void Scheduler::sweep() {
  if (running_calls_ > 0 || !dirty_) return;
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
  std::erase_if(routines_, [](const Slot& s) { return !s.handle && !s.running; });
  dirty_ = false;
}

platform::RoutineId Scheduler::start(Component& c, platform::Routine routine) {
  auto handle = routine.release();
  if (!handle) return {};
  routines_.push_back({handle, &c, next_routine_id_++});
  // The id is read before the routine runs, since it may start others and back() would then be a
  // different slot.
  platform::RoutineId id{routines_.back().id};
  // A routine runs at once up to its first wait.
  run(routines_.size() - 1, game_now_, real_now_, frame_);
  return id;
}

void Scheduler::arm(Slot& slot, double game_now, double real_now, long frame) {
  const RoutineWait& wait = slot.handle.promise().wait;
  // Even a wait of zero seconds lasts until the next frame: armed on frame 10, the slot is not
  // considered before frame 11.
  slot.min_frame = frame + 1;
  slot.due_game = game_now + (wait.kind == RoutineWait::Kind::GameSeconds ? wait.seconds : 0);
  slot.due_real = real_now + (wait.kind == RoutineWait::Kind::RealSeconds ? wait.seconds : 0);
}

void Scheduler::run(std::size_t index, double game_now, double real_now, long frame) {
  routines_[index].running = true;
  auto handle = routines_[index].handle;
  ++running_calls_;  // no sweep may move slots while the routine runs
  handle.resume();
  --running_calls_;
  // The vector may have grown while the routine ran.
  Slot& slot = routines_[index];
  slot.running = false;
  // A routine can stop itself or be stopped by code it calls; the flag is acted on here, once
  // control has come back.
  if (slot.stopped || handle.done()) {
    handle.destroy();
    slot.handle = {};
    dirty_ = true;
    return;
  }
  arm(slot, game_now, real_now, frame);
}

void Scheduler::resume_routines(double game_now, double real_now, long frame) {
  set_clock(game_now, real_now, frame);
  ++running_calls_;
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Slot& slot = routines_[i];
    if (!slot.handle || slot.running || slot.stopped || frame < slot.min_frame) continue;
    const RoutineWait& wait = slot.handle.promise().wait;
    bool ready = false;
    switch (wait.kind) {
      case RoutineWait::Kind::NextFrame: ready = true; break;
      case RoutineWait::Kind::GameSeconds: ready = game_now >= slot.due_game; break;
      case RoutineWait::Kind::RealSeconds: ready = real_now >= slot.due_real; break;
      // An empty condition, like a missing operation below, counts as over, so the routine is not
      // stuck.
      case RoutineWait::Kind::Condition: ready = !wait.condition || wait.condition(); break;
      case RoutineWait::Kind::Operation: ready = !wait.operation || wait.operation->is_done(); break;
    }
    if (ready) run(i, game_now, real_now, frame);
  }
  --running_calls_;
  sweep();
}

template <class Pred>
void Scheduler::stop_where(Pred&& pred) {
  for (Slot& s : routines_) {
    if (!s.handle || !pred(s)) continue;
    // Destroying a coroutine while it is executing is undefined behaviour, so a running one is
    // only flagged.
    if (s.running) {
      s.stopped = true;  // destroyed once it suspends
    } else {
      s.handle.destroy();
      s.handle = {};
    }
  }
  dirty_ = true;
  sweep();
}

void Scheduler::stop(platform::RoutineId id) {
  stop_where([&](const Slot& s) { return s.id == id.value; });
}

void Scheduler::stop_all(Component& c) {
  stop_where([&](const Slot& s) { return s.owner == &c; });
}

void Scheduler::stop_routines_of(const platform::GameObject& o) {
  stop_where([&](const Slot& s) { return &s.owner->game_object() == &o; });
}

void Scheduler::forget(Component& c) {
  // Inside a pass the entries may outlast the component, but both passes skip cancelled calls and
  // emptied slots without touching it.
  cancel_all(c);
  stop_all(c);
  sweep();
}

}  // namespace engine
