/*
 * Loads SDL2 and SDL2_mixer at run time and fills one global table with the address of each
 * function the engine calls. The first mixer_api() call does the work and records success or the
 * reason for failure; mix() then hands out the table without checking, so mixer_api() must have
 * succeeded before it.
 */
#include "engine/audio/mixer_api.h"

#include <dlfcn.h>

#include <type_traits>

namespace engine::audio {
namespace {

// The sonames of the major versions the headers describe.
constexpr const char* kSdl = "libSDL2-2.0.so.0";
constexpr const char* kSdlMixer = "libSDL2_mixer-2.0.so.0";

struct Loaded {
  MixerApi api;
  bool tried = false;
  bool ok = false;
  std::string error;
};

Loaded g_loaded;

std::string last_dl_error(const char* what) {
  const char* reason = dlerror();
  return std::string(what) + ": " + (reason != nullptr ? reason : "unknown reason");
}

bool open_all(Loaded& out) {
  // RTLD_GLOBAL lets libraries loaded afterwards, the mixer among them, resolve their symbols
  // against this copy of SDL.
  void* sdl = dlopen(kSdl, RTLD_NOW | RTLD_GLOBAL);
  if (sdl == nullptr) return out.error = last_dl_error(kSdl), false;
  void* mixer = dlopen(kSdlMixer, RTLD_NOW | RTLD_LOCAL);
  if (mixer == nullptr) return out.error = last_dl_error(kSdlMixer), false;
  bool ok = true;
  auto resolve = [&](void* library, const char* name, auto& slot) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
      // Only the first missing name is reported; the remaining ones are still looked up.
      if (ok) out.error = std::string("no ") + name + " in the sound libraries";
      ok = false;
      return;
    }
    // The slot's own type, taken from the SDL headers, gives the function pointer type to cast to.
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
  };
#define AMB_RESOLVE_SDL(name) resolve(sdl, #name, out.api.name);
#define AMB_RESOLVE_MIXER(name) resolve(mixer, #name, out.api.name);
  AMB_SDL_FUNCTIONS(AMB_RESOLVE_SDL)
  AMB_SDL_MIXER_FUNCTIONS(AMB_RESOLVE_MIXER)
#undef AMB_RESOLVE_SDL
#undef AMB_RESOLVE_MIXER
  return ok;
}

}  // namespace

// Sound runs on the main thread only (start, the frame pump, stop), so no lock.
const MixerApi* mixer_api(std::string* error) {
  if (!g_loaded.tried) {
    // Set whatever the outcome, so a failed load is not attempted again.
    g_loaded.tried = true;
    g_loaded.ok = open_all(g_loaded);
    if (!g_loaded.ok) g_loaded.error = "sound libraries unavailable (" + g_loaded.error + ")";
  }
  if (!g_loaded.ok) {
    if (error) *error = g_loaded.error;
    return nullptr;
  }
  return &g_loaded.api;
}

const MixerApi& mix() { return g_loaded.api; }

}  // namespace engine::audio
