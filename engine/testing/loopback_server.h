// A small HTTP server on 127.0.0.1 for tests and the headless runner: routes set at run time, one thread per connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

/// What the server answers on one path.
struct LoopbackRoute {
  int status = 200;
  std::string body;          // the answer as text, unless file is set
  std::string file;          // a file served as bytes, read when asked for
  double delay_s = 0.0;      // real seconds to wait before answering
  std::string content_type;  // empty: text/plain for a body, application/octet-stream for a file
  std::string location;      // a Location header, for redirects
  // Sends only this many body bytes, with the full Content-Length, then closes: a cut download.
  std::optional<std::size_t> truncate_at;
  // Sends this many body bytes, then holds the connection open and silent: a stalled download.
  std::optional<std::size_t> stall_at;
  // Sends no length and a body that never ends, as fast as the client takes it, until it hangs up.
  bool endless = false;

  // Short forms for tests: LoopbackRoute::text("{}").delayed(2.0).
  static LoopbackRoute text(std::string body, int status = 200);
  static LoopbackRoute file_bytes(std::string path);
  static LoopbackRoute redirect(std::string location, int status = 302);
  static LoopbackRoute endless_body();
  LoopbackRoute delayed(double seconds) const;
  LoopbackRoute cut_at(std::size_t bytes) const;
  LoopbackRoute stalled_at(std::size_t bytes) const;
};

class LoopbackServer {
 public:
  /// Listens on an ephemeral port of 127.0.0.1 and serves from a background thread.
  LoopbackServer();
  /// Stops serving: delays and stalls end early and every connection is closed.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  /// False when the port could not be opened; start_error() then says why.
  bool is_running() const { return accept_thread_.joinable(); }
  const std::string& start_error() const { return start_error_; }
  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:PORT".
  std::string base_url() const;
  /// base_url() followed by path ("/promo.json").
  std::string url(std::string_view path) const;

  /// Adds the route of path, or replaces it; safe while requests are being answered.
  void set_route(std::string path, LoopbackRoute route);
  void remove_route(std::string_view path);
  /// Requests answered on path (query left out), unrouted ones (404) included.
  std::size_t request_count(std::string_view path) const;

  /// From now on delays run on a clock the owner moves (a scenario's real time) instead of the
  /// wall clock. A request that arrives is stamped `arrivals`; an answer whose delay has passed by
  /// `now` goes out. Call it again to move the clock; it never goes back.
  void set_manual_clock(double now, double arrivals);
  /// Answers held back by a delay that has not passed yet, or stalled on purpose.
  std::size_t held_count() const;
  /// Connections accepted and not yet answered, held ones whose time has not come left out.
  std::size_t answering_count() const;

 private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  class Answering;

  void accept_loop();
  void serve(int fd);
  void answer(int fd, std::string_view path, bool head_only, Answering& answering);
  // Waits until the manual clock reaches due; false when the client hung up or the server stopped.
  bool hold_until(int fd, double due, Answering& answering);
  void reap_finished_connections();

  int listen_fd_ = -1;
  int stop_read_fd_ = -1;  // readable once the server stops; never read
  int stop_write_fd_ = -1;
  std::uint16_t port_ = 0;
  std::string start_error_;

  mutable std::mutex mutex_;
  std::map<std::string, LoopbackRoute, std::less<>> routes_;
  std::map<std::string, std::size_t, std::less<>> counts_;
  std::condition_variable clock_moved_;
  bool manual_clock_ = false;
  bool stopping_ = false;
  double now_ = 0;
  double arrivals_ = 0;
  std::multiset<double> held_until_;  // when each held answer goes out (infinity: a stall)
  std::size_t answering_ = 0;

  std::list<Connection> connections_;  // touched by the accept thread only, then by the destructor
  std::thread accept_thread_;
};

}  // namespace engine
