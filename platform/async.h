// An operation that finishes over several frames (a scene load, a download); routines await it.
#pragma once

namespace platform {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  /// True once the operation has finished, successfully or not.
  virtual bool is_done() const = 0;
  /// Progress from 0.0 to 1.0, as far as the operation can tell.
  virtual float progress() const = 0;
};

}  // namespace platform
