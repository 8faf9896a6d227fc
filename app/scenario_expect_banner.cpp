// Scenario expectations on the simulated ad networks' banner views, native ads and the device's name.
#include <string>

#include "app/scenario_kinds.h"
#include "engine/ads/sim_ads.h"
#include "platform/render.h"

namespace app {

using nlohmann::json;

namespace {

constexpr const char* kNetworks[] = {"NetworkA", "NetworkB", "NetworkC", "NetworkD"};

int network_code(const json& name) {
  for (int i = 0; i < platform::kAdNetworkCount; ++i)
    if (name.is_string() && name == kNetworks[i]) return i;
  return -1;
}

// {"banner": "NetworkA", "shown": true, "position": 0, "loaded": true} or {"banner": …, "exists": false}.
bool check_banner(Check& c) {
  const int code = network_code(c.e["banner"]);
  if (code < 0) return c.malformed("\"banner\" names a network, \"NetworkA\" … \"NetworkD\"");
  for (const auto& [key, value] : c.e.items()) {
    if (key == "banner") continue;
    if (key != "shown" && key != "position" && key != "exists" && key != "loaded")
      return c.malformed("unknown key \"" + key + "\" of a banner check");
    if (key == "position" ? !(value.is_number_integer() || value.is_array()) : !value.is_boolean())
      return c.malformed("banner " + key + " is " + (key == "position" ? "an SDK position" : "true or false"));
  }
  engine::SimAds& ads = c.host.ads();
  const platform::BannerState b = ads.network(code)->banner();
  json position = b.position;
  if (b.exists && b.position < 0) {
    // NetworkB places its banner by the SDK's own coordinates.
    const auto [x, y] = ads.banner_at(code);
    position = json::array({x, y});
  }
  c.found = {{"exists", b.exists}};
  if (b.exists) c.found.update({{"shown", b.shown}, {"loaded", b.loaded}, {"position", position}});
  const bool want_exists = c.e.value("exists", true);
  if (b.exists != want_exists) return false;
  if (!b.exists) return true;
  bool ok = true;
  for (const char* key : {"shown", "loaded", "position"})
    if (c.e.contains(key)) ok = ok && c.e[key] == c.found[key];
  return ok;
}

// {"native_requests": N}: native ad loads asked of the networks since the run began.
bool check_native_requests(Check& c) {
  if (!c.e["native_requests"].is_number_integer()) return c.malformed("\"native_requests\" is a whole number");
  c.found = c.host.ads().native_requests();
  return c.found == c.e["native_requests"];
}

// {"texture_name": REF, "property": "_MainTex", "is": "icon0.png"}: the name of the texture that property
// of the material on that object's renderer holds (null when none).
bool check_texture_name(Check& c) {
  platform::GameObject* o = c.object("texture_name");
  if (!o) return false;
  auto* renderer = o->get_component<platform::MeshRenderer>();
  if (!renderer) return c.malformed(c.e["texture_name"].get<std::string>() + " has no mesh renderer");
  const std::string property = c.e.value("property", std::string("_MainTex"));
  // A renderer's own material, once made, takes the first slot: this is what it draws with.
  const platform::Material* m = renderer->shared_material();
  const platform::TextureRef t = m ? m->get_texture(property) : platform::TextureRef();
  c.found = t.empty() ? json(nullptr) : json(t.name());
  return c.found == c.want();
}

// {"product_name": "…"}: the app's name as the device reports it.
bool check_product_name(Check& c) {
  c.found = c.host.device().product_name();
  return c.found == c.e["product_name"];
}

}  // namespace

void add_banner_expectations(ExpectTable& t) {
  t.add("banner", &check_banner);
  t.add("native_requests", &check_native_requests);
  t.add("texture_name", &check_texture_name);
  t.add("product_name", &check_product_name);
}

}  // namespace app
