// Batched uploads to "AnalyticsUrl" against a loopback server, with the game's clock moved by hand.
#include "engine/analytics/analytics_upload.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/store/remote_settings.h"
#include "engine/web/web_service.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Sends analytics batches over real HTTP to a small server on its own thread and checks when they
// go, what they hold and what happens when they fail. A test adds events, moves the clock with
// pump_at, which may start a transfer, lets settle finish it and pumps again so that the upload
// looks at the answer. The collector's status, gate and received bodies are shared between the
// server thread and the test, so a mutex guards them.
class Collector {
 public:
  Collector() {
    server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::shared_future<void> gate;
      {
        std::lock_guard lock(mutex_);
        // With exceptions turned off, a malformed body is stored as a discarded value instead of
        // throwing on the server's thread.
        bodies_.push_back(nlohmann::json::parse(req.body, nullptr, false));
        res.status = status_;
        gate = gate_;
      }
      // Waits on a copy of the gate after the lock is released; waiting inside it would block
      // bodies() and answer() for as long as the reply is held back.
      if (gate.valid()) gate.wait();
      res.set_content("{}", "application/json");
    });
    // Binding comes before the thread starts, so the port is already known when url() is called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~Collector() {
    // Stopping makes the listen call return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
  void answer(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  void hold(std::shared_future<void> gate) {
    std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
  }
  std::vector<nlohmann::json> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  int status_ = 200;
  std::shared_future<void> gate_;
  std::vector<nlohmann::json> bodies_;
};

class AnalyticsUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The web service is a global pointer, so the earlier one is remembered and put back before
    // this fixture's own is destroyed.
    previous_ = set_web_service(&web);
    set_remote_setting("AnalyticsUrl", server.url());
  }
  void TearDown() override {
    clear_remote_settings();
    set_web_service(previous_);
  }
  // Lets the transfers started so far get their answers, as frames would over time.
  void settle() { web.pump_until([this] { return web.pending_count() == 0; }, 5s); }
  void pump_at(double t) {
    now = t;
    // Pumps only the upload. The transfers themselves move on in settle or through web.pump.
    upload.pump();
  }
  static nlohmann::json event(const std::string& name) { return {{"service", "engine"}, {"name", name}}; }

  Collector server;
  WebService web;
  double now = 0;
  // The upload reads its time from the fixture's field, so 30 seconds pass without any sleeping.
  AnalyticsUpload upload{[this] { return now; }};
  WebService* previous_ = nullptr;
};

TEST_F(AnalyticsUploadTest, ABatchGoesAtMostEvery30Seconds) {
  upload.add(event("a"));
  upload.add(event("b"));
  // The first interval counts from time 0: 29.9 is too early and 30.0 is due.
  pump_at(29.9);
  EXPECT_FALSE(upload.uploading());
  pump_at(30.0);
  EXPECT_TRUE(upload.uploading());
  settle();
  // The transfer is already over, but the upload still counts as running until a pump has taken in
  // the answer.
  pump_at(30.1);
  EXPECT_FALSE(upload.uploading());
  auto bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["events"], (nlohmann::json{event("a"), event("b")}));

  upload.add(event("c"));
  // Only 15 s after the batch sent at 30, so the new event waits for the slot at 60.
  pump_at(45.0);
  EXPECT_FALSE(upload.uploading());
  pump_at(60.0);
  settle();
  pump_at(60.1);
  bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1]["events"], (nlohmann::json{event("c")}));
}

TEST_F(AnalyticsUploadTest, AFailedBatchIsTriedThreeTimesThenDroppedWithOneLine) {
  test::LogRecorder log;
  server.answer(500);
  upload.add(event("a"));
  upload.add(event("b"));
  // One attempt in each slot, which makes three; a failure brings no earlier retry.
  for (double t : {30.0, 60.0, 90.0}) {
    pump_at(t);
    settle();
    pump_at(t + 1);  // the answer is looked at; the retry waits for the next slot
    EXPECT_FALSE(upload.uploading());
  }
  EXPECT_EQ(server.bodies().size(), 3u);
  // Every retry carries the whole batch of two events again.
  for (const auto& body : server.bodies()) EXPECT_EQ(body["events"].size(), 2u);
  ASSERT_EQ(log.count_containing("Analytics: upload to " + server.url() + " failed 3 times"), 1);
  EXPECT_EQ(log.count_containing("dropped a batch of 2 events"), 1);

  pump_at(120.0);  // nothing left to send
  EXPECT_FALSE(upload.uploading());
  server.answer(200);
  upload.add(event("later"));
  pump_at(150.0);
  settle();
  pump_at(151.0);
  ASSERT_EQ(server.bodies().size(), 4u);
  // The dropped batch does not hold up later events, nor does it travel along with them.
  EXPECT_EQ(server.bodies()[3]["events"], (nlohmann::json{event("later")}));
}

TEST_F(AnalyticsUploadTest, EventsThatComeDuringARetryWaitForTheNextBatch) {
  server.answer(503);
  upload.add(event("a"));
  pump_at(30.0);
  settle();
  upload.add(event("b"));
  server.answer(200);
  // This one pump both finds the 503 answer to the first attempt and sends the retry, since the
  // next slot is due.
  pump_at(60.0);
  settle();
  pump_at(61.0);
  // The event added in between gets a slot of its own, 30 s after the retry.
  pump_at(90.0);
  settle();
  const auto bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[1]["events"], (nlohmann::json{event("a")}));  // the same batch again
  EXPECT_EQ(bodies[2]["events"], (nlohmann::json{event("b")}));
}

TEST_F(AnalyticsUploadTest, AFrameDoesNotWaitForASlowServer) {
  std::promise<void> release;
  server.hold(release.get_future().share());
  upload.add(event("a"));
  pump_at(30.0);
  for (int frame = 0; frame < 10; ++frame) {
    // The reply is still held back, so these calls have to return without it; a pump that waited
    // would stop the loop here.
    web.pump();
    pump_at(30.0 + frame);
  }
  EXPECT_TRUE(upload.uploading());  // still out, and every pump came back
  // Opens the gate so the reply can go out; otherwise settle would find the transfer still
  // pending.
  release.set_value();
  settle();
  pump_at(41.0);
  EXPECT_FALSE(upload.uploading());
  EXPECT_EQ(server.bodies().size(), 1u);
}

TEST_F(AnalyticsUploadTest, QuitSendsWhatIsQueuedAtOnce) {
  upload.add(event("a"));
  // Long before the first slot, so the event stays queued and has to leave together with the one
  // added next.
  pump_at(1.0);
  upload.add(event("quit"));
  // Ignores the interval and returns only after the request has been made, which is why the body
  // can be read without settle.
  upload.flush_on_quit();
  const auto bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["events"], (nlohmann::json{event("a"), event("quit")}));
}

TEST_F(AnalyticsUploadTest, AFailedQuitUploadIsDroppedWithItsLine) {
  test::LogRecorder log;
  server.answer(500);
  upload.add(event("a"));
  upload.flush_on_quit();
  // There is no later frame to retry on, so a single attempt is made and the batch is dropped.
  EXPECT_EQ(server.bodies().size(), 1u);
  EXPECT_EQ(log.count_containing("dropped a batch of 1 events"), 1);
}

TEST_F(AnalyticsUploadTest, WithoutAnAddressNothingIsSentNorKept) {
  clear_remote_settings();
  upload.add(event("a"));
  pump_at(30.0);
  EXPECT_FALSE(upload.uploading());
  // The queue does not hold on to events that have nowhere to go, so it cannot grow over a long
  // session.
  EXPECT_EQ(upload.queued(), 0u);
  upload.flush_on_quit();
  EXPECT_TRUE(server.bodies().empty());
}

}  // namespace
}  // namespace engine
