// Contact bookkeeping: sorted pair lists of this step and the last one, diffed into events.
#include "engine/physics/contact_tracker.h"

#include <algorithm>

namespace engine {

void ContactTracker::reserve(std::size_t pairs) {
  triggers_now_.reserve(pairs);
  triggers_before_.reserve(pairs);
  touches_now_.reserve(pairs);
  touches_before_.reserve(pairs);
  // Worst case: every trigger pair enters (two events) and every touch enters.
  events_.reserve(pairs * 3);
}

void ContactTracker::begin_step() {
  triggers_now_.clear();
  touches_now_.clear();
  events_.clear();
}

// The first id fills the high 32 bits, so ids 2 and 5 give 0x200000005 and sorting by key orders
// by a, then b. Swapped ids make a different key.
ContactTracker::Pair ContactTracker::make_pair(ColliderId a, void* user_a, ColliderId b, void* user_b) {
  return {(std::uint64_t{a} << 32) | b, a, b, user_a, user_b};
}

// Keeps the order it is given: a pair passed the other way round next step would report an exit
// and a new enter.
void ContactTracker::add_trigger_overlap(ColliderId trigger, void* trigger_user, ColliderId other,
                                         void* other_user) {
  triggers_now_.push_back(make_pair(trigger, trigger_user, other, other_user));
}

// The lower id goes first, with its user pointer, so (7, 3) and (3, 7) share one key.
void ContactTracker::add_touch(ColliderId a, void* user_a, ColliderId b, void* user_b) {
  if (b < a) {
    touches_now_.push_back(make_pair(b, user_b, a, user_a));
  } else {
    touches_now_.push_back(make_pair(a, user_a, b, user_b));
  }
}

// std::unique drops only neighbouring equals, hence the sort; finish_step also relies on the
// order.
void ContactTracker::sort_unique(std::vector<Pair>& pairs) {
  auto by_key = [](const Pair& l, const Pair& r) { return l.key < r.key; };
  std::sort(pairs.begin(), pairs.end(), by_key);
  auto same_key = [](const Pair& l, const Pair& r) { return l.key == r.key; };
  pairs.erase(std::unique(pairs.begin(), pairs.end(), same_key), pairs.end());
}

void ContactTracker::emit(ContactEvent::Kind kind, const Pair& pair) {
  events_.push_back({kind, pair.a, pair.b, pair.user_a, pair.user_b});
}

void ContactTracker::finish_step() {
  using Kind = ContactEvent::Kind;
  sort_unique(triggers_now_);
  sort_unique(touches_now_);

  // Merge walk over both sorted lists keeps the event order stable from step to step.
  std::size_t now = 0;
  std::size_t before = 0;
  // With keys {1, 2} before and {2, 3} now: exit 1, stay 2, then enter and stay 3.
  while (now < triggers_now_.size() || before < triggers_before_.size()) {
    const bool has_now = now < triggers_now_.size();
    const bool has_before = before < triggers_before_.size();
    if (has_now && has_before && triggers_now_[now].key == triggers_before_[before].key) {
      emit(Kind::TriggerStay, triggers_now_[now]);
      ++now;
      ++before;
    } else if (has_now && (!has_before || triggers_now_[now].key < triggers_before_[before].key)) {
      emit(Kind::TriggerEnter, triggers_now_[now]);
      emit(Kind::TriggerStay, triggers_now_[now]);
      ++now;
    } else {
      // The user pointers here were stored last step, so forget() must run before a removed
      // collider's owner goes away.
      emit(Kind::TriggerExit, triggers_before_[before]);
      ++before;
    }
  }

  // Both lists ascend, so one forward pass is enough; touches that ended are skipped without an
  // event.
  before = 0;
  for (const Pair& pair : touches_now_) {
    while (before < touches_before_.size() && touches_before_[before].key < pair.key) ++before;
    if (before == touches_before_.size() || touches_before_[before].key != pair.key) {
      emit(Kind::CollisionEnter, pair);
    }
  }

  // Swapping keeps both buffers' capacity; the older pairs now in the current lists stay until
  // begin_step() clears them.
  triggers_before_.swap(triggers_now_);
  touches_before_.swap(touches_now_);
}

// Erasing keeps the remaining pairs sorted. If the collider overlaps again later, its pairs count
// as new and enter again.
void ContactTracker::forget(ColliderId id) {
  auto involves = [id](const Pair& pair) { return pair.a == id || pair.b == id; };
  std::erase_if(triggers_before_, involves);
  std::erase_if(touches_before_, involves);
}

}  // namespace engine
