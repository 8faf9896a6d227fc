// Demo screen forwarding to AdsLoader.instance.
#include "demo/ads_demo_panel.h"

#include "monetization/ads_loader.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace demo {

// Runs a hub operation chosen by its name at run time, looked up in the hub's type information,
// and logs a missing hub, an unknown name or a failed call.
void AdsDemoPanel::Request(std::string op) {
  monetization::AdsLoader* hub = monetization::AdsLoader::instance;
  const platform::OpInfo* info = hub ? hub->type().op(op) : nullptr;
  // Operations with parameters are refused, because the call below passes no arguments.
  if (!info || info->arity != 0) {
    platform::log("AdsDemoPanel: no hub operation " + op);
    return;
  }
  std::string error = info->call(*hub, {}, nullptr);
  if (!error.empty()) platform::log("AdsDemoPanel: " + op + ": " + error);
}

void AdsDemoPanel::ReloadScene() { platform::load_scene(platform::active_scene_name()); }

AMB_REGISTER_COMPONENT(AdsDemoPanel) {
  b.op("Request", &AdsDemoPanel::Request);
  b.op("ReloadScene", &AdsDemoPanel::ReloadScene);
}

}  // namespace demo
