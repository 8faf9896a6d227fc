// The world-clock client: attempts of a web GET with a time-out each and a pause between them.
#pragma once

#include <memory>
#include <vector>

#include "platform/web.h"
#include "platform/world_clock.h"

namespace engine {

/// One query in flight: tries the service until an attempt answers or the attempts run out.
class WorldClockFetch final : public platform::WorldClockRequest {
 public:
  WorldClockFetch(platform::WorldClockQuery query, double real_now);

  bool is_done() const override { return done_; }
  float progress() const override { return done_ ? 1.0f : 0.0f; }
  bool succeeded() const override { return done_ && succeeded_; }
  const std::string& error() const override { return error_; }
  platform::DateTime now() const override;
  const std::string& answer() const override { return answer_; }

  /// Moves the query on at the engine's real time.
  void advance(double real_now);
  /// Checks an answer body; empty on success (time_ and answer_ set), else why it does not serve.
  std::string read_answer(std::string_view body);

 private:
  void begin_attempt(double real_now);
  void attempt_failed(std::string why, double real_now);

  platform::WorldClockQuery query_;
  std::shared_ptr<platform::WebRequest> request_;
  int attempts_ = 0;
  double attempt_started_ = 0;
  double resume_at_ = -1;  // >= 0 while pausing between attempts
  bool done_ = false;
  bool succeeded_ = false;
  std::string error_;
  std::string answer_;
  platform::DateTime time_;
  double arrived_real_ = 0;
};

/// Moves every pending query on; the host pumps it once a frame. Main thread only.
class WorldClockService {
 public:
  std::shared_ptr<platform::WorldClockRequest> fetch(const platform::WorldClockQuery& query, double real_now);
  void pump(double real_now);
  std::size_t pending_count() const { return pending_.size(); }

 private:
  std::vector<std::shared_ptr<WorldClockFetch>> pending_;
};

/// Installs the service (nullptr: none, and queries fail at once); returns the previous one.
WorldClockService* set_world_clock_service(WorldClockService* service);
WorldClockService* world_clock_service();

}  // namespace engine
