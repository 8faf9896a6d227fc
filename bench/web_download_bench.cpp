// Download speed of the engine's web service against the curl tool, both fetching 100 MB from the loopback server.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/loopback_server.h"
#include "engine/web/web_service.h"

extern char** environ;

namespace {

constexpr std::size_t kBodyBytes = 100 * 1000 * 1000;

// The file the server sends, in a fresh temporary folder that goes with it.
class BigFile {
 public:
  BigFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amb-web-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    path_ = (folder_ / "big.bin").string();
    std::vector<char> chunk(1024 * 1024);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 131) >> 3);
    std::ofstream out(path_, std::ios::binary);
    for (std::size_t written = 0; written < kBodyBytes; written += chunk.size()) {
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), kBodyBytes - written)));
    }
    if (!out) path_.clear();
  }
  ~BigFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

struct CurlRun {
  bool ok = false;
  double transfer_s = 0.0;  // curl's own measure, without starting the process
};

// Runs `curl -s -o /dev/null -w %{time_total} url` without a shell and reads the time it prints.
CurlRun run_curl_tool(const std::string& url) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string args[] = {"curl", "-s", "-o", "/dev/null", "-w", "%{time_total}", url};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                  args[4].data(), args[5].data(), args[6].data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, "curl", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string printed;
  char chunk[256];
  for (ssize_t got; spawned == 0 && (got = ::read(out[0], chunk, sizeof chunk)) > 0;) {
    printed.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  if (spawned != 0) return {};
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {true, std::strtod(printed.c_str(), nullptr)};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration downloads the file twice: through the web service, pumped in a tight loop as
// the game loop would with no frame pacing, then with the curl tool. The iteration time is the
// engine's; the counters compare the two. Goal: engine_vs_curl of at least 0.9.
void BM_web_download_100mb_engine_vs_curl(benchmark::State& state) {
  static const BigFile file;  // written once for all repetitions, removed at exit
  engine::LoopbackServer server;
  if (file.path().empty() || !server.is_running()) {
    state.SkipWithError("no file or no loopback server");
    return;
  }
  server.set_route("/big.bin", engine::LoopbackRoute::file_bytes(file.path()));
  const std::string url = server.url("/big.bin");
  engine::WebService web;
  // One untimed run of each first: the first transfer of a process pays for warming the
  // kernel's page and socket caches, which says nothing about either downloader.
  {
    auto warm = web.get(url);
    while (!warm->is_done()) web.pump();
    if (!warm->succeeded() || !run_curl_tool(url).ok) {
      state.SkipWithError("warm-up download failed (is the curl tool installed?)");
      return;
    }
  }

  double engine_s = 0.0;
  double curl_s = 0.0;           // from spawning the tool until it exits
  double curl_transfer_s = 0.0;  // the tool's own time, which the goal is measured against
  for (auto _ : state) {
    const auto engine_start = std::chrono::steady_clock::now();
    auto request = web.get(url);
    while (!request->is_done()) web.pump();
    const double engine_time = seconds_since(engine_start);
    if (!request->succeeded() || request->bytes().size() != kBodyBytes) {
      state.SkipWithError("engine download failed");
      break;
    }
    request.reset();  // give the 100 MB back before curl runs

    const auto curl_start = std::chrono::steady_clock::now();
    const CurlRun curl = run_curl_tool(url);
    if (!curl.ok || curl.transfer_s <= 0.0) {
      state.SkipWithError("curl tool failed or is missing");
      break;
    }
    const double curl_time = seconds_since(curl_start);

    engine_s += engine_time;
    curl_s += curl_time;
    curl_transfer_s += curl.transfer_s;
    state.SetIterationTime(engine_time);
  }
  if (engine_s <= 0.0 || curl_transfer_s <= 0.0) return;
  const double runs = static_cast<double>(state.iterations());
  const double megabytes = runs * static_cast<double>(kBodyBytes) / 1e6;
  state.counters["engine_s"] = engine_s / runs;
  state.counters["curl_s"] = curl_transfer_s / runs;
  state.counters["curl_wall_s"] = curl_s / runs;
  state.counters["engine_MBps"] = megabytes / engine_s;
  state.counters["curl_MBps"] = megabytes / curl_transfer_s;
  // Throughput ratios: against curl's own transfer time (the goal), and against the whole run.
  state.counters["engine_vs_curl"] = curl_transfer_s / engine_s;
  state.counters["engine_vs_curl_wall"] = curl_s / engine_s;
}
BENCHMARK(BM_web_download_100mb_engine_vs_curl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
