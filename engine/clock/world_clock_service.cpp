// The world-clock client: a GET per attempt through the web service, read as {"datetime": "..."}.
#include "engine/clock/world_clock_service.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/clock/device_clock.h"

namespace engine {

namespace {
// Asks a web service for the time, retrying on failure, and keeps a good answer running on the
// engine's real clock. fetch_world_clock passes the query to the installed service, whose new
// WorldClockFetch starts its first request in the constructor. Each pump then advances the pending
// fetches and lets go of the finished ones, while the caller's shared pointer keeps the result
// readable. With no service installed, the caller gets a request that has already failed.
WorldClockService* g_service = nullptr;

// Outside text in a log line: short, and on one line.
std::string shown_text(std::string_view text) {
  // At most 80 bytes are kept; the "..." below appears only when the original was longer.
  std::string out(text.substr(0, 80));
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return "\"" + out + (text.size() > 80 ? "...\"" : "\"");
}

std::string seconds_text(float s) {
  // Rounds to one decimal, then trims what to_string pads: 2.5 gives "2.500000" and ends as "2.5",
  // while 10 gives "10.000000", then "10." and ends as "10". The search for a non-zero stops at
  // the point, so the zeros of whole numbers survive.
  const double rounded = std::round(s * 10.0) / 10.0;
  std::string t = std::to_string(rounded);
  t.erase(t.find_last_not_of('0') + 1);
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}
}  // namespace

WorldClockFetch::WorldClockFetch(platform::WorldClockQuery query, double real_now) : query_(std::move(query)) {
  // max_retries counts all attempts, the first included: 3 means three requests in total, and 0 or
  // less still makes one.
  query_.max_retries = std::max(1, query_.max_retries);
  begin_attempt(real_now);
}

platform::DateTime WorldClockFetch::now() const {
  if (!succeeded()) return platform::DateTime::min_value();
  // TimeSpan is built from units of 1e-7 s, so 2.5 s after arrival adds 25,000,000. The difference
  // is only meaningful if the real_now given to advance comes from the same clock as
  // engine_real_time().
  const auto elapsed = static_cast<std::int64_t>(std::llround((engine_real_time() - arrived_real_) * 1e7));
  return time_ + platform::TimeSpan(elapsed);
}

void WorldClockFetch::begin_attempt(double real_now) {
  ++attempts_;
  attempt_started_ = real_now;
  // A negative value means "not pausing"; without this reset advance would stay in its pause
  // branch and start a new request on each call.
  resume_at_ = -1;
  request_ = platform::web_get(query_.url, platform::DownloadKind::Descriptor);
}

void WorldClockFetch::attempt_failed(std::string why, double real_now) {
  error_ = std::move(why);
  request_.reset();
  // begin_attempt has already counted the failed attempt: with max_retries 3, failures 1 and 2
  // schedule another try and failure 3 ends the query with its error kept.
  if (attempts_ >= query_.max_retries) {
    done_ = true;
    return;
  }
  resume_at_ = real_now + query_.retry_pause_s;
}

std::string WorldClockFetch::read_answer(std::string_view body) {
  // The false argument makes the parser return a discarded value instead of throwing, so bad text
  // becomes an ordinary failed attempt.
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return "the answer is not a JSON object: " + shown_text(body);
  auto it = answer.find("datetime");
  if (it == answer.end() || !it->is_string()) return "the answer has no \"datetime\" text";
  const std::string text = it->get<std::string>();
  auto parsed = platform::parse_date_time(text, query_.format);
  if (!parsed) return "the datetime " + shown_text(text) + " does not fit " + shown_text(query_.format);
  // Stored only after every check has passed, so a rejected answer leaves both fields as they
  // were.
  time_ = *parsed;
  answer_ = text;
  return {};
}

void WorldClockFetch::advance(double real_now) {
  if (done_) return;
  if (resume_at_ >= 0) {
    // The 1e-9 slack lets a frame that lands on the due time count despite rounding. The new
    // request is first looked at on the next call.
    if (real_now + 1e-9 >= resume_at_) begin_attempt(real_now);
    return;
  }
  if (!request_) return;
  if (!request_->is_done()) {
    // The time-out is tested only while the request is unfinished, so an answer that is complete
    // by this call is still read, even past the limit.
    if (real_now - attempt_started_ + 1e-9 >= query_.attempt_timeout_s) {
      // The abort has to come first, because attempt_failed drops the request.
      request_->abort();
      attempt_failed("no answer within " + seconds_text(query_.attempt_timeout_s) + " s", real_now);
    }
    return;
  }
  if (!request_->succeeded()) {
    // The conditional yields a string of its own, so the message outlives the request that
    // attempt_failed resets.
    attempt_failed(request_->error().empty() ? "the request failed" : request_->error(), real_now);
    return;
  }
  std::string why = read_answer(request_->text());
  if (!why.empty()) {
    attempt_failed(std::move(why), real_now);
    return;
  }
  request_.reset();
  // Time runs on from the call that noticed the answer; now() measures its elapsed time from here.
  arrived_real_ = real_now;
  error_.clear();
  succeeded_ = true;
  done_ = true;
}

std::shared_ptr<platform::WorldClockRequest> WorldClockService::fetch(const platform::WorldClockQuery& query,
                                                                      double real_now) {
  auto fetch = std::make_shared<WorldClockFetch>(query, real_now);
  pending_.push_back(fetch);
  return fetch;
}

void WorldClockService::pump(double real_now) {
  for (auto& f : pending_) f->advance(real_now);
  // Finished fetches are removed after the loop, so the list is not changed while it is walked.
  std::erase_if(pending_, [](const std::shared_ptr<WorldClockFetch>& f) { return f->is_done(); });
}

// The pointer is not owned: the caller keeps the service alive while it is installed, and can put
// the returned one back afterwards.
WorldClockService* set_world_clock_service(WorldClockService* service) {
  WorldClockService* previous = g_service;
  g_service = service;
  return previous;
}

WorldClockService* world_clock_service() { return g_service; }

}  // namespace engine

namespace platform {

namespace {
// Without a service (a unit test of the game alone) the query fails at once.
class FailedWorldClock final : public WorldClockRequest {
 public:
  bool is_done() const override { return true; }
  float progress() const override { return 1.0f; }
  bool succeeded() const override { return false; }
  const std::string& error() const override { return error_; }
  DateTime now() const override { return DateTime::min_value(); }
  const std::string& answer() const override { return answer_; }

 private:
  std::string error_ = "no world-clock service";
  std::string answer_;
};
}  // namespace

std::shared_ptr<WorldClockRequest> fetch_world_clock(const WorldClockQuery& query) {
  if (engine::WorldClockService* service = engine::world_clock_service())
    return service->fetch(query, engine::engine_real_time());
  return std::make_shared<FailedWorldClock>();
}

}  // namespace platform
