/*
 * Loads SDL at run time into a table of function pointers. The first sdl_api() call opens the
 * library and looks up each function by name; later calls return the same table or repeat the same
 * failure. sdl() skips the null check for callers and aborts if loading failed.
 */
#include "engine/window/sdl_api.h"

#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>

namespace engine {
namespace {

constexpr const char* kSdl = "libSDL2-2.0.so.0";  // the major version the headers describe

struct Loaded {
  SdlApi api;
  bool tried = false;
  bool ok = false;
  std::string error;
};

Loaded g_loaded;

bool open_sdl(Loaded& out) {
  // The handle is not closed, so the pointers taken from it stay valid until the process ends.
  void* library = dlopen(kSdl, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    out.error = std::string(kSdl) + ": " + (reason != nullptr ? reason : "unknown reason");
    return false;
  }
  bool ok = true;
  // One missing symbol fails the whole load; the lookup goes on, but the first missing name stays
  // in the error.
  auto resolve = [&](const char* name, auto& slot) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
      if (ok) out.error = std::string("no ") + name + " in " + kSdl;
      ok = false;
      return;
    }
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
  };
#define AMB_SDL_RESOLVE(name) resolve(#name, out.api.name);
  AMB_WINDOW_SDL_FUNCTIONS(AMB_SDL_RESOLVE)
#undef AMB_SDL_RESOLVE
  return ok;
}

}  // namespace

const SdlApi* sdl_api(std::string* error) {
  if (!g_loaded.tried) {
    g_loaded.tried = true;
    g_loaded.ok = open_sdl(g_loaded);
  }
  if (!g_loaded.ok && error != nullptr) *error = g_loaded.error;
  return g_loaded.ok ? &g_loaded.api : nullptr;
}

const SdlApi& sdl() {
  const SdlApi* api = sdl_api();
  // Only code that runs once the window is open calls this, and the window opens only with SDL.
  if (api == nullptr) std::abort();
  return *api;
}

}  // namespace engine
