// Placement requests of the test screens go to AdsLoader.instance, which a screen opened on its own may lack.
#include "demo/demo_ads.h"

#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace demo {

void request(Placement placement, std::string_view name, std::string_view caller) {
  monetization::AdsLoader* hub = monetization::AdsLoader::instance;
  if (!hub) {
    platform::log(std::string(caller) + ": no ad hub, " + std::string(name) + " not requested");
    return;
  }
  (hub->*placement)();
}

void load_in_background(std::string_view scene) { platform::load_scene_async(scene, true); }

}  // namespace demo
