// Calls into the ad hub by its registered operations, so the menu needs nothing of the hub but its name.
#include "menu/hub_calls.h"

#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/reflect.h"

namespace menu::hub {

namespace {

constexpr std::string_view kHubType = "AdsLoader";

void request(platform::GameObject* hub, std::string_view op_name) {
  // A hub copy that found an older hub destroys itself; a destroyed object is no hub.
  platform::Component* loader = hub && !hub->destroyed() ? hub->get_component(kHubType) : nullptr;
  const platform::OpInfo* op = loader ? loader->type().op(op_name) : nullptr;
  if (!op) {
    platform::log("requested " + std::string(op_name));
    return;
  }
  if (std::string error = op->call(*loader, {}, nullptr); !error.empty())
    platform::log(std::string(kHubType) + "." + std::string(op_name) + ": " + error);
}

}  // namespace

void MainMenu_Ads(platform::GameObject* hub) { request(hub, "MainMenu_Ads"); }
void FreeCash(platform::GameObject* hub) { request(hub, "FreeCash"); }

}  // namespace menu::hub
