// Opens the media libraries on first use and resolves the functions the engine calls.
#include "engine/media/libav_api.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <type_traits>

extern "C" {
#include <libavutil/macros.h>
}

namespace engine {
namespace {

// The sonames of the major versions the headers describe: another major version has another ABI.
constexpr const char* kLibavutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kLibavcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kLibavformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// The pointers in api may be used only when ok is true: a failed open can leave some of them
// filled and others null.
struct Loaded {
  LibavApi api;
  bool ok = false;
  std::string error;
};

// Kept apart from the Loaded object so that libav_loaded() can ask without opening anything.
std::atomic<bool> g_loaded{false};

// Must run straight after the failed call, since another dl call can replace the message and
// dlerror() clears it on reading.
std::string last_dl_error(const char* what) {
  const char* reason = dlerror();
  return std::string(what) + ": " + (reason != nullptr ? reason : "unknown reason");
}

// Never closed: the process keeps the libraries once it has used them.
bool open_all(Loaded& out) {
  // RTLD_NOW makes unresolved symbols fail here, where they can be reported, rather than at a
  // later call.
  void* util = dlopen(kLibavutil, RTLD_NOW | RTLD_LOCAL);
  if (util == nullptr) return out.error = last_dl_error(kLibavutil), false;
  void* codec = dlopen(kLibavcodec, RTLD_NOW | RTLD_LOCAL);
  if (codec == nullptr) return out.error = last_dl_error(kLibavcodec), false;
  void* format = dlopen(kLibavformat, RTLD_NOW | RTLD_LOCAL);
  if (format == nullptr) return out.error = last_dl_error(kLibavformat), false;

  bool ok = true;
  auto resolve = [&](void* library, const char* name, auto& slot) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
      // Only the first missing name is kept; the remaining lookups still run but do not overwrite
      // it.
      if (ok) out.error = std::string("no ") + name + " in the media libraries";
      ok = false;
      return;
    }
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
  };
// The header's lists drive both the fields and these lookups: av_strerror expands to resolve(util,
// "av_strerror", out.api.av_strerror).
#define AMB_RESOLVE_UTIL(name) resolve(util, #name, out.api.name);
#define AMB_RESOLVE_CODEC(name) resolve(codec, #name, out.api.name);
#define AMB_RESOLVE_FORMAT(name) resolve(format, #name, out.api.name);
  AMB_LIBAVUTIL_FUNCTIONS(AMB_RESOLVE_UTIL)
  AMB_LIBAVCODEC_FUNCTIONS(AMB_RESOLVE_CODEC)
  AMB_LIBAVFORMAT_FUNCTIONS(AMB_RESOLVE_FORMAT)
#undef AMB_RESOLVE_UTIL
#undef AMB_RESOLVE_CODEC
#undef AMB_RESOLVE_FORMAT
  if (!ok) return false;
  // Our callers report libav's failures themselves.
  out.api.av_log_set_level(AV_LOG_QUIET);
  return true;
}

}  // namespace

const LibavApi* libav(std::string* error) {
  static Loaded loaded;
  static std::once_flag once;
  // A failed attempt counts as done too, so it is not retried. Nothing inside may call libav() or
  // libav_error_text(), which would wait on this same call_once.
  std::call_once(once, [] {
    loaded.ok = open_all(loaded);
    if (!loaded.ok) loaded.error = "media libraries unavailable (" + loaded.error + ")";
    // Stored after api is complete; the acquire load in libav_loaded() pairs with it.
    g_loaded.store(loaded.ok, std::memory_order_release);
  });
  if (!loaded.ok) {
    if (error != nullptr) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

bool libav_loaded() { return g_loaded.load(std::memory_order_acquire); }

// Opens the libraries itself if nobody has yet. Without them, or for a code av_strerror does not
// know, the text falls back to the number, as in "libav error -5".
std::string libav_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  const LibavApi* api = libav();
  if (api == nullptr || api->av_strerror(code, text, sizeof text) < 0) return "libav error " + std::to_string(code);
  return text;
}

}  // namespace engine
