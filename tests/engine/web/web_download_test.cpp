// Downloads from the loopback server through the web service: bodies, failures, redirects, and a loop that never waits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/testing/loopback_server.h"
#include "engine/web/web_service.h"
#include "tests/engine/web/web_test_support.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing_web::ScratchFolder;

// Only a guard against a hang: every download here takes milliseconds.
constexpr auto kPatience = 10s;

// Fixture for downloads over real loopback HTTP: a test sets routes on server_, starts a GET on
// web_ and pumps web_ by hand, since the tests rely on pumping to move a transfer along. Each test
// gets a new server and service, so request counts and pending counts start from zero.
class WebDownload : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs against a server that did
  // not start.
  void SetUp() override { ASSERT_TRUE(server_.is_running()) << server_.start_error(); }

  // Starts a GET and pumps until it is done or kPatience runs out. A timeout is recorded with
  // EXPECT, because ASSERT cannot be used in a function that returns a value; the caller then gets
  // the unfinished request and its own checks fail as well.
  std::shared_ptr<platform::WebRequest> fetch(std::string_view url) {
    auto request = web_.get(url);
    EXPECT_TRUE(web_.pump_until_done(*request, kPatience)) << url;
    return request;
  }

  // Declared before web_, so it is destroyed after it: the service lets go of its transfers while
  // the server still exists.
  LoopbackServer server_;
  WebService web_;
};

TEST_F(WebDownload, text_download_gives_body_and_status) {
  server_.set_route("/promo.json", LoopbackRoute::text(R"({"Version": 3})"));

  auto request = fetch(server_.url("/promo.json"));

  EXPECT_TRUE(request->succeeded()) << request->error();
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->text(), R"({"Version": 3})");
  EXPECT_FLOAT_EQ(request->progress(), 1.0f);
  EXPECT_EQ(server_.request_count("/promo.json"), 1u);
  // A finished request no longer counts as pending.
  EXPECT_EQ(web_.pending_count(), 0u);
}

TEST_F(WebDownload, file_download_gives_every_byte) {
  // Every byte value, zeros included, over several receive buffers.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // The i / 251 term keeps 256-byte blocks from simply repeating: byte 0 is 0, but byte 256 is
  // (1792 + 1) & 0xff = 1. A block that is lost or written twice therefore shows up in the
  // comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  ScratchFolder folder;
  server_.set_route("/v0.mp4", LoopbackRoute::file_bytes(folder.write("v0.mp4", bytes)));

  // The body is a little over 3 MiB, more than the 1 MiB cap of a Descriptor, so the kind matters
  // here; a Video may take 256 MiB.
  auto request = web_.get(server_.url("/v0.mp4"), platform::DownloadKind::Video);
  ASSERT_TRUE(web_.pump_until_done(*request, kPatience));

  ASSERT_TRUE(request->succeeded()) << request->error();
  // Has to stop the test on a mismatch: the std::equal below takes its length from the request's
  // bytes and would read past the end of a shorter expected string.
  ASSERT_EQ(request->bytes().size(), bytes.size());
  EXPECT_TRUE(std::equal(request->bytes().begin(), request->bytes().end(),
                         reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

TEST_F(WebDownload, answer_status_decides_success_and_error_text) {
  struct Case {
    std::string path;
    std::optional<LoopbackRoute> route;  // none: the server has no route there
    long status;
    // Doubles as the expected outcome: an empty error means the request must succeed, so 201 and
    // 204 count as successes just as 200 does.
    std::string error;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/missing.png", std::nullopt, 404, "HTTP/1.1 404 Not Found", "Not Found"},
      {"/broken", LoopbackRoute::text("oops", 500), 500,
       "HTTP/1.1 500 Internal Server Error", "oops"},
      {"/secret", LoopbackRoute::text("", 403), 403, "HTTP/1.1 403 Forbidden", ""},
      {"/empty", LoopbackRoute::text("", 204), 204, "", ""},
      {"/made", LoopbackRoute::text("ok", 201), 201, "", "ok"},
  };
  for (const Case& c : cases) {
    if (c.route) server_.set_route(c.path, *c.route);
    auto request = fetch(server_.url(c.path));
    EXPECT_TRUE(request->is_done()) << c.path;
    EXPECT_EQ(request->succeeded(), c.error.empty()) << c.path;
    EXPECT_EQ(request->status(), c.status) << c.path;
    EXPECT_EQ(request->error(), c.error) << c.path;
    // A failed answer keeps its body, so "oops" can still be read after the 500.
    EXPECT_EQ(request->text(), c.body) << c.path;
  }
}

TEST_F(WebDownload, refused_connection_fails_with_curl_text) {
  // A bound socket that never listens: its port is ours and refuses every connection.
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is still zero, which lets the kernel pick a free one; getsockname then
  // reads back which one it was.
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

  // The socket stays open until the fetch is over, so no other process can be given the port and
  // answer on it.
  auto request = fetch(url);
  ::close(socket_fd);

  EXPECT_TRUE(request->is_done());
  EXPECT_FALSE(request->succeeded());
  // No HTTP answer came at all, so there is no status to report.
  EXPECT_EQ(request->status(), 0);
  EXPECT_EQ(request->error(), "Couldn't connect to server");
}

TEST_F(WebDownload, cut_download_fails_as_partial_file) {
  // The answer breaks off after 100 of its 1000 bytes, which curl reports as a partial file
  // because fewer bytes came than were announced.
  server_.set_route("/cut.png", LoopbackRoute::text(std::string(1000, 'x')).cut_at(100));

  auto request = fetch(server_.url("/cut.png"));

  EXPECT_TRUE(request->is_done());
  EXPECT_FALSE(request->succeeded());
  EXPECT_EQ(request->error(), "Transferred a partial file");
}

TEST_F(WebDownload, redirect_to_http_is_followed) {
  server_.set_route("/old.json", LoopbackRoute::redirect(server_.url("/new.json")));
  server_.set_route("/new.json", LoopbackRoute::text("fresh"));

  auto request = fetch(server_.url("/old.json"));

  EXPECT_TRUE(request->succeeded()) << request->error();
  // The status belongs to the last answer, not to the redirect that led there.
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->text(), "fresh");  // the redirect's own body is not part of it
  EXPECT_EQ(server_.request_count("/old.json"), 1u);
  EXPECT_EQ(server_.request_count("/new.json"), 1u);
}

TEST_F(WebDownload, redirect_to_other_scheme_is_refused) {
  // ftp is among curl's default redirect schemes; it must be refused all the same.
  const std::vector<std::string> targets = {
      "file:///etc/passwd",
      "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/x",
  };
  for (const std::string& target : targets) {
    // Setting the same path again replaces the previous target. The ftp target points at the
    // loopback server's own port, so even a followed redirect would stay on this machine.
    server_.set_route("/jump", LoopbackRoute::redirect(target));
    auto request = fetch(server_.url("/jump"));
    EXPECT_TRUE(request->is_done()) << target;
    EXPECT_FALSE(request->succeeded()) << target;
    EXPECT_EQ(request->error(), "Unsupported protocol") << target;
    EXPECT_EQ(request->text(), "") << target;
  }
}

TEST_F(WebDownload, delayed_answer_does_not_hold_up_pump) {
  server_.set_route("/slow.png", LoopbackRoute::text("late").delayed(30.0));
  auto request = web_.get(server_.url("/slow.png"));

  // A frame's pump must come back while the server still sits on the answer.
  const auto start = std::chrono::steady_clock::now();
  // With a limit of 5 s for 100 pumps, an average wait of 50 ms in pump is already enough to fail.
  for (int frame = 0; frame < 100; ++frame) web_.pump();
  const auto spent = std::chrono::steady_clock::now() - start;

  EXPECT_LT(spent, 5s);  // far below the 30 s the answer takes
  // Shows that the pumps were timed with a download still open; a request that had failed early
  // would have made them quick too.
  EXPECT_FALSE(request->is_done());
  EXPECT_EQ(web_.pending_count(), 1u);
  EXPECT_EQ(server_.request_count("/slow.png"), 0u);
}

TEST_F(WebDownload, progress_follows_content_length) {
  server_.set_route("/big.png", LoopbackRoute::text(std::string(1000, 'x')).stalled_at(250));
  auto request = web_.get(server_.url("/big.png"));
  EXPECT_FLOAT_EQ(request->progress(), 0.0f);

  // The server stops after 250 of 1000 bytes, so progress comes to rest at 0.25 and the exact
  // checks below cannot be overtaken by more data.
  ASSERT_TRUE(web_.pump_until([&] { return request->progress() >= 0.25f; }, kPatience));

  EXPECT_FLOAT_EQ(request->progress(), 0.25f);
  EXPECT_FALSE(request->is_done());
  EXPECT_EQ(request->text(), std::string(250, 'x'));
}

TEST_F(WebDownload, abort_ends_pending_request) {
  server_.set_route("/stuck", LoopbackRoute::text(std::string(1000, 'x')).stalled_at(10));
  auto request = web_.get(server_.url("/stuck"));
  // Waits for the first bytes, so that the abort hits a transfer in the middle of its body and not
  // one still connecting.
  ASSERT_TRUE(web_.pump_until([&] { return !request->bytes().empty(); }, kPatience));

  // Takes effect without a pump: the request is checked as done right away, while the pending
  // count is read only after the next pump.
  request->abort();

  EXPECT_TRUE(request->is_done());
  EXPECT_FALSE(request->succeeded());
  EXPECT_EQ(request->error(), "Request aborted");
  web_.pump();
  EXPECT_EQ(web_.pending_count(), 0u);
}

TEST_F(WebDownload, stopping_service_ends_pending_requests) {
  server_.set_route("/stuck", LoopbackRoute::text(std::string(1000, 'x')).stalled_at(10));
  // A service of its own, on the heap, so that it can be destroyed in the middle of the test.
  auto service = std::make_unique<WebService>();
  auto request = service->get(server_.url("/stuck"));
  ASSERT_TRUE(service->pump_until([&] { return !request->bytes().empty(); }, kPatience));

  // The request is shared and outlives the service, so the destructor has to finish it; otherwise
  // its holder would wait for an end that cannot come.
  service.reset();

  EXPECT_TRUE(request->is_done());
  EXPECT_EQ(request->error(), "Request aborted");
  request->abort();  // harmless once done
  EXPECT_EQ(request->error(), "Request aborted");
}

TEST_F(WebDownload, concurrent_downloads_each_get_their_own_body) {
  std::vector<std::shared_ptr<platform::WebRequest>> requests;
  for (int i = 0; i < 4; ++i) {
    const std::string path = "/icon" + std::to_string(i) + ".png";
    // Length and letter both differ, from 200000 times 'a' to 800000 times 'd', so bytes that end
    // up in the wrong request change its text.
    server_.set_route(path, LoopbackRoute::text(std::string(200000 * (i + 1), static_cast<char>('a' + i))));
    requests.push_back(web_.get(server_.url(path)));
  }
  EXPECT_EQ(web_.pending_count(), 4u);

  ASSERT_TRUE(web_.pump_until(
      [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->is_done(); }); },
      kPatience));

  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(requests[i]->succeeded()) << i << ": " << requests[i]->error();
    EXPECT_EQ(requests[i]->text(), std::string(200000 * (i + 1), static_cast<char>('a' + i)));
  }
}

TEST_F(WebDownload, replaced_route_answers_with_new_body) {
  server_.set_route("/promo.json", LoopbackRoute::text("one"));
  EXPECT_EQ(fetch(server_.url("/promo.json"))->text(), "one");

  server_.set_route("/promo.json", LoopbackRoute::text("two"));
  // The query is not part of the route lookup: "/promo.json?v=2" gets the answer set for
  // "/promo.json".
  EXPECT_EQ(fetch(server_.url("/promo.json?v=2"))->text(), "two");

  server_.remove_route("/promo.json");
  EXPECT_EQ(fetch(server_.url("/promo.json"))->status(), 404);
  // Counts go by path without the query and outlast both the replacement and the removal of the
  // route; the 404 is the third request.
  EXPECT_EQ(server_.request_count("/promo.json"), 3u);
}

}  // namespace
}  // namespace engine
