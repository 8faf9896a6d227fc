// The shared cache steps of the promotion handlers: the network test, downloads into files, the commit.
#include "crosspromo/descriptor_cache.h"

#include "platform/device.h"

namespace crosspromo {

// Holds the steps an update is built from: a gate that sets the caller's flag only when the
// network is reachable, downloads that report through a shared StepState, and a countdown that
// writes the descriptor when the last media pass ends. File and download failures are logged here
// and reach callers as false results.
bool begin_update_check(bool& updates_checked) {
  if (!platform::device().internet_reachable()) return false;
  updates_checked = true;
  return true;
}

bool download_succeeded(const platform::WebRequest& request) {
  if (request.succeeded()) return true;
  platform::log("SelfCrossPromo: WWW error: " + request.error());
  return false;
}

platform::Routine fetch_into(std::string url, std::string name, platform::DownloadKind kind,
                             std::shared_ptr<StepState> step) {
  auto request = platform::web_get(url, kind);
  co_await platform::wait_for(request);
  if (download_succeeded(*request)) {
    step->result = platform::write_file_atomic(name, request->bytes());
    if (!step->result) platform::log("SelfCrossPromo: could not write " + name);
  }
  // Set after failure as well as success, so code waiting on the step is released either way;
  // result tells the two apart.
  step->done = true;
}

bool write_descriptor(const char* file_name, std::string_view text) {
  if (platform::write_file_atomic(file_name, text)) return true;
  platform::log(std::string("SelfCrossPromo: could not write ") + file_name);
  return false;
}

void delete_media(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (platform::file_exists(name)) platform::delete_file(name);
  }
}

void PendingDescriptor::pass_ended() {
  // With two passes, the first call leaves 1 and returns, the second reaches 0 and writes; further
  // calls stop here.
  if (written_ || passes_left_ <= 0) return;
  if (--passes_left_ > 0) return;
  written_ = true;
  write_descriptor(file_name_, text_);
}

}  // namespace crosspromo
