// Grants what a completed rewarded video was for, by the reason stored before the request.
#pragma once

#include "platform/reflect.h"

namespace monetization {

class OnRewardedComplete : public platform::Component {
  AMB_COMPONENT(OnRewardedComplete)
 public:
  static OnRewardedComplete* instance;

  void awake() override;
  void on_destroy() override;

  void GiveReward();
};

}  // namespace monetization
