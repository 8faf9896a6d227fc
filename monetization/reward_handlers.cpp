// The per-reason slots: plain pointers, so they need no teardown at exit, whatever the order.
#include "monetization/reward_handlers.h"

#include <utility>

namespace monetization {

namespace {

constinit const RewardOwner* g_owners[kRewardReasonCount] = {};
constinit const RewardHandler* g_handlers[kRewardReasonCount] = {};

bool valid(RewardReason reason) { return to_int(reason) >= 0 && to_int(reason) < kRewardReasonCount; }

}  // namespace

RewardOwner::RewardOwner(const char* name, std::initializer_list<RewardReason> reasons) : name_(name) {
  for (RewardReason r : reasons) {
    if (!valid(r)) continue;
    reasons_ |= 1u << to_int(r);
    g_owners[to_int(r)] = this;
  }
}

void RewardHandler::bind(const RewardOwner& owner, Grant grant) {
  reset();
  owner_ = &owner;
  grant_ = std::move(grant);
  for (int r = 0; r < kRewardReasonCount; ++r)
    if (owner.owns(static_cast<RewardReason>(r))) g_handlers[r] = this;
}

void RewardHandler::reset() {
  if (!owner_) return;
  // Only the slots still pointing here: a newer screen may have taken a reason over.
  for (const RewardHandler*& slot : g_handlers)
    if (slot == this) slot = nullptr;
  owner_ = nullptr;
  grant_ = nullptr;
}

const RewardHandler* reward_handler(RewardReason reason) {
  return valid(reason) ? g_handlers[to_int(reason)] : nullptr;
}

const char* reward_owner(RewardReason reason) {
  const RewardOwner* owner = valid(reason) ? g_owners[to_int(reason)] : nullptr;
  return owner ? owner->name() : nullptr;
}

}  // namespace monetization
