// Which addresses may be fetched, and the process-wide service behind platform::web_get.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/testing/loopback_server.h"
#include "engine/web/web_service.h"
#include "engine/web/web_url.h"
#include "platform/web.h"
#include "tests/engine/web/web_test_support.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing_web::LogRecorder;

// Shared by the address check and the web_get test below. The entries cover other schemes, a
// missing or malformed scheme, a missing host, and characters that may not stand in an address; a
// raw CR LF could otherwise begin a header line of its own in the request.
const std::vector<std::string> kRefused = {
    "",
    "ftp://example.com/promo.json",
    "file:///etc/passwd",
    "gopher://example.com/",
    "javascript:alert(1)",
    "www.example.com/promo.json",
    "://example.com",
    "1http://example.com",
    "http:/example.com",
    "http://",
    "http://example.com/a b",
    "http://example.com/\r\nX-Injected: 1",
};

TEST(WebUrl, only_http_and_https_addresses_pass) {
  // The mixed-case entries pass because the scheme is matched without regard to case.
  for (const char* url : {"http://example.com/promo.json", "https://example.com",
                          "HTTP://EXAMPLE.COM/", "HtTpS://127.0.0.1:8080/x?y=1#z"}) {
    EXPECT_EQ(web_url_refusal(url), "") << url;
  }
  for (const std::string& url : kRefused) {
    EXPECT_NE(web_url_refusal(url), "") << url;
  }
}

TEST(WebGet, refused_address_fails_at_once_with_one_log_line) {
  WebService service;
  // The installed service is process-wide state, so the one that was there before is put back at
  // the end for later tests.
  WebService* previous = set_web_service(&service);
  for (const std::string& url : kRefused) {
    // A new recorder for each address, so the line count below starts from zero.
    LogRecorder log;
    auto request = platform::web_get(url);
    EXPECT_TRUE(request->is_done()) << url;  // no pump needed
    EXPECT_FALSE(request->succeeded()) << url;
    EXPECT_NE(request->error(), "") << url;
    EXPECT_EQ(request->status(), 0) << url;
    EXPECT_EQ(service.pending_count(), 0u) << url;
    ASSERT_EQ(log.lines.size(), 1u) << url;
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
  }
  set_web_service(previous);
}

TEST(WebGet, fails_with_log_line_when_no_service_runs) {
  WebService* previous = set_web_service(nullptr);
  LogRecorder log;

  // The address itself is well formed, so the failure comes from the missing service and not from
  // the address check.
  auto request = platform::web_get("http://127.0.0.1:1/promo.json");

  EXPECT_TRUE(request->is_done());
  EXPECT_FALSE(request->succeeded());
  EXPECT_NE(request->error(), "");
  EXPECT_EQ(log.lines.size(), 1u);
  set_web_service(previous);
}

TEST(WebGet, goes_through_installed_service) {
  LoopbackServer server;
  ASSERT_TRUE(server.is_running()) << server.start_error();
  server.set_route("/promo.json", LoopbackRoute::text("{}"));
  WebService service;
  WebService* previous = set_web_service(&service);

  auto request = platform::web_get(server.url("/promo.json"));
  // Shows that the request landed in this very service, before any pump has run.
  EXPECT_EQ(service.pending_count(), 1u);
  ASSERT_TRUE(service.pump_until_done(*request, 10s));

  EXPECT_TRUE(request->succeeded()) << request->error();
  EXPECT_EQ(request->text(), "{}");
  set_web_service(previous);
}

TEST(WebGet, destroyed_service_is_no_longer_used) {
  WebService* previous = web_service();
  {
    WebService service;
    // The service is destroyed at the end of this block while still installed. Its destructor has
    // to clear the process-wide pointer, which would otherwise dangle; it becomes null and does
    // not fall back to the previous service.
    set_web_service(&service);
  }
  EXPECT_EQ(web_service(), nullptr);
  set_web_service(previous);
}

}  // namespace
}  // namespace engine
