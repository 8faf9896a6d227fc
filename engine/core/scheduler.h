// Delayed calls of operations by name and routines, both in game or real time.
#pragma once

#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/routine.h"

namespace engine {

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();

  void invoke(platform::Component& c, std::string_view op, float delay, float rate, bool repeat);
  void cancel(platform::Component& c, std::string_view op);
  void cancel_all(platform::Component& c);
  bool is_invoking(const platform::Component& c, std::string_view op) const;

  platform::RoutineId start(platform::Component& c, platform::Routine routine);
  void stop(platform::RoutineId id);
  void stop_all(platform::Component& c);
  /// Stops the routines of every component of an object (it was deactivated).
  void stop_routines_of(const platform::GameObject& o);
  /// Drops everything of a destroyed component.
  void forget(platform::Component& c);

  /// Runs the delayed calls that are due at game time `now`.
  void run_due_calls(double now);
  /// Resumes the routines whose wait is over.
  void resume_routines(double game_now, double real_now, long frame);
  /// Drops everything (the app ends).
  void clear();

  std::size_t pending_calls() const { return calls_.size(); }
  std::size_t running_routines() const { return routines_.size(); }

 private:
  struct Call {
    platform::Component* target;
    int op;
    double due;
    float rate;
    bool repeat;
    bool cancelled;
  };
  struct Slot {
    platform::Routine::Handle handle;
    platform::Component* owner;
    unsigned id;
    double due_game = 0;
    double due_real = 0;
    long min_frame = 0;
    bool running = false;
    bool stopped = false;
  };
  void arm(Slot& slot, double game_now, double real_now, long frame);
  void run(std::size_t index, double game_now, double real_now, long frame);
  void sweep();
  template <class Pred>
  void stop_where(Pred&& pred);

  std::vector<Call> calls_;
  std::vector<Slot> routines_;
  unsigned next_routine_id_ = 1;
  int running_calls_ = 0;
  bool dirty_ = false;
  // Where the clock stood when routines were last touched, for waits started outside the pass.
  double game_now_ = 0, real_now_ = 0;
  long frame_ = 0;

 public:
  /// Keeps the clock readings used to arm routines started from hooks and buttons.
  void set_clock(double game_now, double real_now, long frame) {
    game_now_ = game_now;
    real_now_ = real_now;
    frame_ = frame;
  }
};

}  // namespace engine
