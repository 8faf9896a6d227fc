// Turns each step's overlapping trigger pairs and touching body pairs into enter / stay / exit events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine {

class ContactTracker {
 public:
  // Buffers sized for this many simultaneous pairs; they only grow past it.
  void reserve(std::size_t pairs);

  // Starts collecting the pairs of a new step; the previous step's events are dropped.
  void begin_step();
  // `trigger` is the trigger side of the pair (either side when both are triggers).
  void add_trigger_overlap(ColliderId trigger, void* trigger_user, ColliderId other, void* other_user);
  // A pair of solid colliders in contact; duplicates within a step are fine.
  void add_touch(ColliderId a, void* user_a, ColliderId b, void* user_b);
  // Compares with the last step and fills events(): triggers first, then collisions, each in pair order.
  void finish_step();

  // Forgets every pair of `id` without reporting an exit (removed or disabled colliders).
  void forget(ColliderId id);

  std::span<const ContactEvent> events() const { return events_; }

 private:
  struct Pair {
    std::uint64_t key;
    ColliderId a;
    ColliderId b;
    void* user_a;
    void* user_b;
  };
  static Pair make_pair(ColliderId a, void* user_a, ColliderId b, void* user_b);
  static void sort_unique(std::vector<Pair>& pairs);
  void emit(ContactEvent::Kind kind, const Pair& pair);

  std::vector<Pair> triggers_now_;
  std::vector<Pair> triggers_before_;
  std::vector<Pair> touches_now_;
  std::vector<Pair> touches_before_;
  std::vector<ContactEvent> events_;
};

}  // namespace engine
