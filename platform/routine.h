// Routines: C++20 coroutines that run across frames, started by a component.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/async.h"

namespace platform {

/// What a suspended routine waits for before it runs on.
struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Condition, Operation };
  Kind kind = Kind::NextFrame;
  float seconds = 0;  // left to wait, for the two kinds of seconds
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
};

/// A coroutine started with Component::start_routine; it ends with its object's deactivation.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits until the next frame.
inline detail::WaitAwaiter next_frame() { return {{RoutineWait::Kind::NextFrame, 0, {}, {}}}; }
/// Waits this many seconds of game time (stands still while the time scale is 0).
inline detail::WaitAwaiter wait_seconds(float s) { return {{RoutineWait::Kind::GameSeconds, s, {}, {}}}; }
/// Waits this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter wait_real_seconds(float s) { return {{RoutineWait::Kind::RealSeconds, s, {}, {}}}; }
/// Waits, checking once a frame, until the condition holds.
inline detail::WaitAwaiter wait_until(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Condition, 0, std::move(condition), {}}};
}
/// Waits until an asynchronous operation (a scene load, a download) is done.
inline detail::WaitAwaiter wait_for(std::shared_ptr<AsyncOperation> op) {
  return {{RoutineWait::Kind::Operation, 0, {}, std::move(op)}};
}

/// Identifies a started routine, to stop it.
struct RoutineId {
  unsigned value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace platform
