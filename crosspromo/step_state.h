// The end and the result of a routine that another routine waits for (the single-file downloads, the fill).
#pragma once

#include <memory>

#include "platform/routine.h"

namespace crosspromo {

struct StepState {
  bool done = false;
  bool result = false;
};

/// Waits, across frames, until the step has ended.
inline platform::detail::WaitAwaiter wait_step(const std::shared_ptr<StepState>& step) {
  return platform::wait_until([step] { return step->done; });
}

}  // namespace crosspromo
