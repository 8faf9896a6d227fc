// The loopback HTTP server: just enough HTTP/1.1 for GET downloads, with delays, cuts and stalls on demand.
#include "engine/testing/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

namespace engine {
namespace {

constexpr std::size_t kMaxRequestBytes = 64 * 1024;
constexpr int kLingerMs = 1000;  // how long a finished answer waits for the client to hang up
constexpr std::size_t kFileChunkBytes = 4 * 1024 * 1024;
constexpr std::size_t kEndlessChunkBytes = 64 * 1024;

enum class Ready { yes, stopped, timed_out, failed };

// Waits until fd has one of events, the server stops, or timeout_ms passes (-1: no limit).
Ready wait_for(int fd, short events, int stop_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Ready::failed;
    }
    if (n == 0) return Ready::timed_out;
    if (fds[1].revents != 0) return Ready::stopped;
    if (fds[0].revents != 0) return Ready::yes;  // a hang-up shows in the read or write that follows
  }
}

bool send_all(int fd, const char* data, std::size_t size, int stop_fd) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (wait_for(fd, POLLOUT, stop_fd, -1) != Ready::yes) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool send_file(int fd, int file_fd, std::size_t size, int stop_fd) {
  off_t offset = 0;
  while (size > 0) {
    const ssize_t sent = ::sendfile(fd, file_fd, &offset, std::min(size, kFileChunkBytes));
    if (sent > 0) {
      size -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (wait_for(fd, POLLOUT, stop_fd, -1) != Ready::yes) return false;
    } else {
      return false;  // the file shrank, or the client went away
    }
  }
  return true;
}

// Waits timeout_ms (-1: until the server stops), reading and dropping whatever the client sends.
// False when the client hung up or the server stopped first.
bool wait_quietly(int fd, int stop_fd, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char scratch[1024];
  for (;;) {
    int left = -1;
    if (timeout_ms >= 0) {
      left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count());
      if (left <= 0) return true;
    }
    const Ready ready = wait_for(fd, POLLIN, stop_fd, left);
    if (ready == Ready::timed_out) return true;
    if (ready != Ready::yes) return false;
    const ssize_t got = ::recv(fd, scratch, sizeof scratch, 0);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
  }
}

// Ends the answer with a FIN and gives the client a moment to read it all before the socket
// goes; closing at once with unread input would send a reset instead.
void close_gracefully(int fd, int stop_fd) {
  ::shutdown(fd, SHUT_WR);
  wait_quietly(fd, stop_fd, kLingerMs);
  ::close(fd);
}

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// A length of nullopt leaves Content-Length out: the body then ends when the connection closes.
std::string head_of(int status, std::string_view content_type, std::optional<std::size_t> length,
                    std::string_view location) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  head += "Content-Type: ";
  head += content_type;
  head += "\r\n";
  if (length) head += "Content-Length: " + std::to_string(*length) + "\r\n";
  if (!location.empty()) {
    head += "Location: ";
    head += location;
    head += "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  return head;
}

// True when the client has closed its end (a peek that reads the end of the stream).
bool hung_up(int fd) {
  char byte = 0;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

// Counts one connection as being answered from its accept until its answer is out, or as held
// back until a time (a stall: for ever); the runner of scenarios waits on those counts.
class LoopbackServer::Answering {
 public:
  explicit Answering(LoopbackServer& server) : server_(server) {}  // counted by the accept loop
  ~Answering() {
    std::lock_guard lock(server_.mutex_);
    release_locked();
    if (answering_) --server_.answering_;
  }
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;

  void done() {
    std::lock_guard lock(server_.mutex_);
    release_locked();
    if (answering_) --server_.answering_;
    answering_ = false;
  }
  void stall() {
    std::lock_guard lock(server_.mutex_);
    hold_locked(std::numeric_limits<double>::infinity());
  }
  // With the server's mutex held.
  void hold_locked(double due) {
    release_locked();
    if (answering_) --server_.answering_;
    answering_ = false;
    held_ = server_.held_until_.insert(due);
    holding_ = true;
  }
  void resume_locked() {
    release_locked();
    if (!answering_) ++server_.answering_;
    answering_ = true;
  }

 private:
  void release_locked() {
    if (holding_) server_.held_until_.erase(held_);
    holding_ = false;
  }
  LoopbackServer& server_;
  bool answering_ = true;
  bool holding_ = false;
  std::multiset<double>::iterator held_;
};

LoopbackRoute LoopbackRoute::text(std::string body, int status) {
  LoopbackRoute route;
  route.status = status;
  route.body = std::move(body);
  return route;
}

LoopbackRoute LoopbackRoute::file_bytes(std::string path) {
  LoopbackRoute route;
  route.file = std::move(path);
  return route;
}

LoopbackRoute LoopbackRoute::redirect(std::string location, int status) {
  LoopbackRoute route;
  route.status = status;
  route.location = std::move(location);
  route.body = "Moved";
  return route;
}

LoopbackRoute LoopbackRoute::endless_body() {
  LoopbackRoute route;
  route.endless = true;
  route.content_type = "application/octet-stream";
  return route;
}

LoopbackRoute LoopbackRoute::delayed(double seconds) const {
  LoopbackRoute route = *this;
  route.delay_s = seconds;
  return route;
}

LoopbackRoute LoopbackRoute::cut_at(std::size_t bytes) const {
  LoopbackRoute route = *this;
  route.truncate_at = bytes;
  return route;
}

LoopbackRoute LoopbackRoute::stalled_at(std::size_t bytes) const {
  LoopbackRoute route = *this;
  route.stall_at = bytes;
  return route;
}

LoopbackServer::LoopbackServer() {
  int stop_fds[2];
  if (::pipe2(stop_fds, O_CLOEXEC) != 0) {
    start_error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  stop_read_fd_ = stop_fds[0];
  stop_write_fd_ = stop_fds[1];

  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) {
    start_error_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the system picks a free port
  socklen_t length = sizeof address;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 128) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    start_error_ = std::string("listen on 127.0.0.1: ") + std::strerror(errno);
    return;
  }
  port_ = ntohs(address.sin_port);
  try {
    accept_thread_ = std::thread(&LoopbackServer::accept_loop, this);
  } catch (const std::system_error& error) {
    start_error_ = std::string("thread: ") + error.what();
  }
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  clock_moved_.notify_all();
  if (stop_write_fd_ >= 0) {
    const char byte = 1;
    if (::write(stop_write_fd_, &byte, 1) < 0) {
      // Nothing else can wake the threads; the pipe is ours and empty, so this does not happen.
    }
  }
  if (accept_thread_.joinable()) accept_thread_.join();
  for (Connection& connection : connections_) {
    if (connection.thread.joinable()) connection.thread.join();
  }
  for (int fd : {listen_fd_, stop_read_fd_, stop_write_fd_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string LoopbackServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const {
  std::string result = base_url();
  result += path;
  return result;
}

void LoopbackServer::set_route(std::string path, LoopbackRoute route) {
  std::lock_guard lock(mutex_);
  routes_.insert_or_assign(std::move(path), std::move(route));
}

void LoopbackServer::remove_route(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (auto found = routes_.find(path); found != routes_.end()) routes_.erase(found);
}

std::size_t LoopbackServer::request_count(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto found = counts_.find(path);
  return found == counts_.end() ? 0 : found->second;
}

void LoopbackServer::set_manual_clock(double now, double arrivals) {
  {
    std::lock_guard lock(mutex_);
    manual_clock_ = true;
    now_ = std::max(now_, now);
    arrivals_ = std::max(arrivals_, arrivals);
  }
  clock_moved_.notify_all();
}

std::size_t LoopbackServer::held_count() const {
  std::lock_guard lock(mutex_);
  // A held answer whose time has come is as good as being answered.
  return static_cast<std::size_t>(std::distance(held_until_.upper_bound(now_ + 1e-9), held_until_.end()));
}

std::size_t LoopbackServer::answering_count() const {
  std::lock_guard lock(mutex_);
  return answering_ +
         static_cast<std::size_t>(std::distance(held_until_.begin(), held_until_.upper_bound(now_ + 1e-9)));
}

bool LoopbackServer::hold_until(int fd, double due, Answering& answering) {
  std::unique_lock lock(mutex_);
  answering.hold_locked(due);
  bool ok = true;
  while (!stopping_ && now_ + 1e-9 < due) {
    clock_moved_.wait_for(lock, std::chrono::milliseconds(20));
    if (hung_up(fd)) {
      ok = false;
      break;
    }
  }
  ok = ok && !stopping_;
  answering.resume_locked();
  return ok;
}

void LoopbackServer::accept_loop() {
  // A client that hangs up mid-answer must not kill the process; the send just fails.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);  // connection threads inherit it

  for (;;) {
    const Ready ready = wait_for(listen_fd_, POLLIN, stop_read_fd_, -1);
    if (ready == Ready::stopped || ready == Ready::failed) break;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    // Head and body go out in separate sends; do not let the body wait for an acknowledgement.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    reap_finished_connections();
    {
      std::lock_guard lock(mutex_);
      ++answering_;  // handed to the connection's Answering
    }
    Connection& connection = connections_.emplace_back();
    try {
      connection.thread = std::thread([this, fd, &connection] {
        serve(fd);
        connection.finished.store(true);
      });
    } catch (const std::system_error&) {
      ::close(fd);
      connections_.pop_back();
      std::lock_guard lock(mutex_);
      --answering_;
    }
  }
}

void LoopbackServer::reap_finished_connections() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->finished.load()) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void LoopbackServer::serve(int fd) {
  Answering answering(*this);
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (request.size() > kMaxRequestBytes ||
        wait_for(fd, POLLIN, stop_read_fd_, -1) != Ready::yes) {
      ::close(fd);
      return;
    }
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      request.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      ::close(fd);
      return;
    }
  }
  // Request line: METHOD SP TARGET SP VERSION.
  const std::string_view line(request.data(), request.find("\r\n"));
  const std::size_t first_space = line.find(' ');
  const std::size_t second_space =
      first_space == std::string_view::npos ? first_space : line.find(' ', first_space + 1);
  if (second_space == std::string_view::npos || line[first_space + 1] != '/') {
    static constexpr std::string_view kBad = "Bad Request";
    const std::string head = head_of(400, "text/plain; charset=utf-8", kBad.size(), {});
    if (send_all(fd, head.data(), head.size(), stop_read_fd_)) {
      send_all(fd, kBad.data(), kBad.size(), stop_read_fd_);
    }
    answering.done();
    close_gracefully(fd, stop_read_fd_);
    return;
  }
  const std::string_view target = line.substr(first_space + 1, second_space - first_space - 1);
  answer(fd, target.substr(0, target.find('?')), line.substr(0, first_space) == "HEAD", answering);
}

void LoopbackServer::answer(int fd, std::string_view path, bool head_only, Answering& answering) {
  std::optional<LoopbackRoute> route;
  bool manual_clock = false;
  double arrived = 0;
  {
    std::lock_guard lock(mutex_);
    if (auto found = routes_.find(path); found != routes_.end()) route = found->second;
    manual_clock = manual_clock_;
    arrived = arrivals_;
  }
  if (route && route->delay_s > 0.0) {
    const bool waited = manual_clock ? hold_until(fd, arrived + route->delay_s, answering)
                                     : wait_quietly(fd, stop_read_fd_, static_cast<int>(route->delay_s * 1000.0));
    if (!waited) {
      ::close(fd);
      return;
    }
  }
  {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(path);
    if (found == counts_.end()) found = counts_.emplace(std::string(path), 0).first;
    ++found->second;
  }

  int status = 404;
  std::string body = "Not Found";
  std::string content_type = "text/plain; charset=utf-8";
  std::string location;
  int file_fd = -1;
  std::size_t length = body.size();
  if (route) {
    status = route->status;
    location = route->location;
    body = route->body;
    length = body.size();
    if (!route->content_type.empty()) content_type = route->content_type;
    if (!route->file.empty()) {
      file_fd = ::open(route->file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (file_fd >= 0 && ::fstat(file_fd, &info) == 0 && S_ISREG(info.st_mode)) {
        length = static_cast<std::size_t>(info.st_size);
        if (route->content_type.empty()) content_type = "application/octet-stream";
      } else {
        // A route to a missing file is a mistake in the test; the answer says which file.
        if (file_fd >= 0) ::close(file_fd);
        file_fd = -1;
        status = 404;
        body = "File not found: " + route->file;
        length = body.size();
      }
    }
  }

  std::size_t to_send = length;
  if (route && route->truncate_at) to_send = std::min(to_send, *route->truncate_at);
  if (route && route->stall_at) to_send = std::min(to_send, *route->stall_at);

  const bool endless = route && route->endless && file_fd < 0;
  const std::string head =
      head_of(status, content_type, endless ? std::nullopt : std::optional<std::size_t>(length), location);
  bool sent = send_all(fd, head.data(), head.size(), stop_read_fd_);
  if (sent && endless && !head_only) {
    static const std::string chunk(kEndlessChunkBytes, 'x');
    while (send_all(fd, chunk.data(), chunk.size(), stop_read_fd_)) {
    }
    ::close(fd);  // the client hung up, or the server stops
    answering.done();
    return;
  }
  if (sent && !head_only) {
    sent = file_fd >= 0 ? send_file(fd, file_fd, to_send, stop_read_fd_)
                        : send_all(fd, body.data(), to_send, stop_read_fd_);
  }
  if (file_fd >= 0) ::close(file_fd);

  if (sent && route && route->stall_at) {
    answering.stall();
    wait_quietly(fd, stop_read_fd_, -1);  // until the client gives up or the server stops
    ::close(fd);
    return;
  }
  answering.done();
  close_gracefully(fd, stop_read_fd_);
}

}  // namespace engine
