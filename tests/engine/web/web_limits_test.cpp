// Downloads stop at their kind's size cap and give up when they stall, measured on a clock the test moves.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/loopback_server.h"
#include "engine/web/download_limits.h"
#include "engine/web/web_service.h"
#include "tests/engine/web/web_test_support.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using platform::DownloadKind;
using testing_web::LogRecorder;

// Only a guard against a hang.
constexpr auto kPatience = 60s;
constexpr std::size_t kMiB = 1024 * 1024;

// Resident memory of this process, from /proc/self/status ("VmRSS" now, "VmHWM" its peak).
std::size_t status_bytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
  }
  return 0;
}

// Starts a fresh peak; false where the kernel does not allow it (the peak then includes what came before).
bool reset_peak_rss() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

class WebLimits : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.is_running()) << server_.start_error(); }
  LoopbackServer server_;
};

TEST_F(WebLimits, caps_are_set_by_kind) {
  const DownloadLimits limits;
  EXPECT_EQ(limits.cap(DownloadKind::Descriptor), 1 * kMiB);
  EXPECT_EQ(limits.cap(DownloadKind::Image), 16 * kMiB);
  EXPECT_EQ(limits.cap(DownloadKind::Video), 256 * kMiB);
  EXPECT_EQ(cap_error(kMiB), "Download passed its size cap of 1 MiB");
  EXPECT_EQ(stall_error(limits), "Download stalled: under 10 bytes a second for 30 s");
}

TEST_F(WebLimits, endless_body_without_length_stops_at_the_cap_of_its_kind) {
  server_.set_route("/endless", LoopbackRoute::endless_body());
  WebService web;
  for (const DownloadKind kind : {DownloadKind::Descriptor, DownloadKind::Image}) {
    LogRecorder log;
    auto request = web.get(server_.url("/endless"), kind);
    ASSERT_TRUE(web.pump_until_done(*request, kPatience));
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->error(), cap_error(DownloadLimits{}.cap(kind)));
    EXPECT_TRUE(request->bytes().empty());  // what came is let go at once
    EXPECT_EQ(web.pending_count(), 0u);
    EXPECT_TRUE(log.lines.empty());  // the caller logs the failure, once
  }
}

TEST_F(WebLimits, endless_video_stays_within_its_cap_in_memory) {
  server_.set_route("/endless.mp4", LoopbackRoute::endless_body());
  WebService web;
  const bool fresh_peak = reset_peak_rss();
  const std::size_t before = fresh_peak ? status_bytes("VmRSS") : status_bytes("VmHWM");

  auto request = web.get(server_.url("/endless.mp4"), DownloadKind::Video);
  // Without a cap the body would grow as fast as loopback goes: stop looking well before that hurts.
  ASSERT_TRUE(web.pump_until([&] { return request->is_done() || request->bytes().size() > 320 * kMiB; }, kPatience));
  ASSERT_TRUE(request->is_done()) << "no cap: " << request->bytes().size() / kMiB << " MiB taken in";

  EXPECT_EQ(request->error(), cap_error(256 * kMiB));
  const std::size_t growth = status_bytes("VmHWM") - before;
  RecordProperty("peak_rss_growth_mib", static_cast<int>(growth / kMiB));
  EXPECT_LT(growth, 256 * kMiB + 64 * kMiB) << "peak grew by " << growth / kMiB << " MiB";
}

TEST_F(WebLimits, announced_length_over_the_cap_fails_before_the_body_and_the_cap_itself_passes) {
  server_.set_route("/big.json", LoopbackRoute::text(std::string(kMiB + 1, 'x')));
  server_.set_route("/full.json", LoopbackRoute::text(std::string(kMiB, 'y')));
  WebService web;

  auto big = web.get(server_.url("/big.json"), DownloadKind::Descriptor);
  auto full = web.get(server_.url("/full.json"), DownloadKind::Descriptor);
  ASSERT_TRUE(web.pump_until([&] { return big->is_done() && full->is_done(); }, kPatience));

  EXPECT_EQ(big->error(), cap_error(kMiB));
  EXPECT_TRUE(big->bytes().empty());
  EXPECT_TRUE(full->succeeded()) << full->error();
  EXPECT_EQ(full->bytes().size(), kMiB);
}

TEST_F(WebLimits, cap_counts_only_the_last_answer_of_a_redirect) {
  server_.set_route("/old.json", LoopbackRoute::redirect(server_.url("/new.json")));
  server_.set_route("/new.json", LoopbackRoute::text(std::string(kMiB, 'z')));
  WebService web;
  auto request = web.get(server_.url("/old.json"), DownloadKind::Descriptor);
  ASSERT_TRUE(web.pump_until_done(*request, kPatience));
  EXPECT_TRUE(request->succeeded()) << request->error();
  EXPECT_EQ(request->bytes().size(), kMiB);
}

// A web service on a clock the test moves by hand.
class StallClock : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.is_running()) << server_.start_error(); }

  std::unique_ptr<WebService> service(double window_s, std::size_t bytes_per_second = 10) {
    WebServiceDef def;
    def.limits.stall_window_s = window_s;
    def.limits.stall_bytes_per_second = bytes_per_second;
    auto web = std::make_unique<WebService>(def);
    web->set_clock([this] { return now_; });
    return web;
  }
  // Starts a GET and pumps (the clock standing still) until its answer's headers are in.
  std::shared_ptr<HttpRequest> begin(WebService& web, const std::string& path) {
    auto request = std::dynamic_pointer_cast<HttpRequest>(web.get(server_.url(path), DownloadKind::Video));
    EXPECT_TRUE(web.pump_until([&] { return request->answer_begun(); }, kPatience));
    return request;
  }
  // Moves the clock by whole seconds, one pump per second.
  void run_seconds(WebService& web, int seconds) {
    for (int i = 0; i < seconds; ++i) {
      now_ += 1.0;
      web.pump();
    }
  }

  LoopbackServer server_;
  double now_ = 1000.0;
};

TEST_F(StallClock, headers_then_nothing_fails_when_the_window_is_over) {
  server_.set_route("/stuck.mp4", LoopbackRoute::text(std::string(4000, 'x')).stalled_at(0));
  // The headers are bytes that came too: the shortened window asks for more than they bring.
  struct Case {
    int window_s;
    std::size_t bytes_per_second;
  };
  for (const Case c : {Case{30, 10}, Case{3, 1000}}) {
    auto web = service(c.window_s, c.bytes_per_second);
    auto request = begin(*web, "/stuck.mp4");

    run_seconds(*web, c.window_s - 1);
    EXPECT_FALSE(request->is_done()) << c.window_s;
    run_seconds(*web, 1);

    EXPECT_TRUE(request->is_done()) << c.window_s;
    EXPECT_FALSE(request->succeeded()) << c.window_s;
    DownloadLimits limits;
    limits.stall_window_s = c.window_s;
    limits.stall_bytes_per_second = c.bytes_per_second;
    EXPECT_EQ(request->error(), stall_error(limits)) << c.window_s;
    EXPECT_EQ(request->status(), 200) << c.window_s;
    EXPECT_EQ(web->pending_count(), 0u) << c.window_s;
  }
}

TEST_F(StallClock, bytes_within_a_window_start_the_next_one) {
  // 2000 bytes come at once and then nothing: enough for the first window, none for the second.
  server_.set_route("/slow.mp4", LoopbackRoute::text(std::string(4000, 'x')).stalled_at(2000));
  auto web = service(30);
  auto request = begin(*web, "/slow.mp4");
  ASSERT_TRUE(web->pump_until([&] { return request->bytes().size() == 2000; }, kPatience));

  run_seconds(*web, 30);
  EXPECT_FALSE(request->is_done());
  run_seconds(*web, 29);
  EXPECT_FALSE(request->is_done());
  run_seconds(*web, 1);
  EXPECT_TRUE(request->is_done());
  EXPECT_EQ(request->bytes().size(), 2000u);  // kept for the caller to see how far it came
}

TEST_F(StallClock, a_long_gap_between_pumps_is_not_a_stall) {
  // A suspended game: its clock jumps, but its downloads had no chance to move meanwhile.
  server_.set_route("/stuck.mp4", LoopbackRoute::text(std::string(4000, 'x')).stalled_at(0));
  auto web = service(30);
  auto request = begin(*web, "/stuck.mp4");

  now_ += 3600.0;
  web->pump();
  EXPECT_FALSE(request->is_done());
  run_seconds(*web, 28);
  EXPECT_FALSE(request->is_done());
  run_seconds(*web, 1);
  EXPECT_TRUE(request->is_done());
}

}  // namespace
}  // namespace engine
