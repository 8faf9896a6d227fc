// Key bindings: SDL key names per game key, from built-in defaults and the player's file.
#include "engine/window/key_bindings.h"
#include "engine/window/sdl_api.h"

#include <SDL.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

KeyBindings::KeyBindings() {
  using K = platform::Key;
  // Lists may overlap: SDLK_ESCAPE stands for both Escape and Back, and SDLK_w for both Up and W,
  // so one physical key can drive several game keys at once.
  auto bind = [&](K k, std::initializer_list<int> codes) { codes_[static_cast<std::size_t>(k)] = codes; };
  bind(K::Escape, {SDLK_ESCAPE});
  bind(K::Back, {SDLK_ESCAPE, SDLK_AC_BACK});
  bind(K::Space, {SDLK_SPACE});
  bind(K::Return, {SDLK_RETURN, SDLK_KP_ENTER});
  bind(K::Up, {SDLK_UP, SDLK_w});
  bind(K::Down, {SDLK_DOWN, SDLK_s});
  bind(K::Left, {SDLK_LEFT, SDLK_a});
  bind(K::Right, {SDLK_RIGHT, SDLK_d});
  bind(K::W, {SDLK_w});
  bind(K::A, {SDLK_a});
  bind(K::S, {SDLK_s});
  bind(K::D, {SDLK_d});
}

bool KeyBindings::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) return true;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which is not an
  // object and so fails the check below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) {
    error = file.string() + ": not a JSON object of key names";
    return false;
  }
  // A bad entry doesn't stop the loop, so good ones still take effect; error ends up holding the
  // last problem found.
  bool ok = true;
  for (const auto& [name, value] : j.items()) {
    platform::Key key{};
    if (!platform::Input::key_from_name(name, key)) {
      error = file.string() + ": no game key \"" + name + "\"";
      ok = false;
      continue;
    }
    if (!value.is_array()) {
      error = file.string() + ": \"" + name + "\" takes a list of key names";
      ok = false;
      continue;
    }
    std::vector<int> codes;
    for (const auto& v : value) {
      const SdlApi* api = sdl_api();
      // A value that isn't a string, or SDL failing to open, takes the same path as an unknown
      // name.
      const SDL_Keycode code =
          v.is_string() && api != nullptr ? api->SDL_GetKeyFromName(v.get<std::string>().c_str()) : SDLK_UNKNOWN;
      if (code == SDLK_UNKNOWN) {
        error = file.string() + ": \"" + name + "\" names a key SDL does not know: " + v.dump();
        ok = false;
        continue;
      }
      codes.push_back(code);
    }
    // Replaces the key's whole list: {"Up": ["W"]} takes the arrow away from Up, and an empty list
    // leaves the key unbound.
    codes_[static_cast<std::size_t>(key)] = std::move(codes);
  }
  return ok;
}

// Scans every list without stopping at a match, so SDLK_ESCAPE under the defaults yields Escape
// and Back.
void KeyBindings::keys_for(int code, std::vector<platform::Key>& out) const {
  for (std::size_t k = 0; k < kKeys; ++k) {
    for (int c : codes_[k])
      if (c == code) out.push_back(static_cast<platform::Key>(k));
  }
}

}  // namespace engine
