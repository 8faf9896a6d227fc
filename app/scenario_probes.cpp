// A component for the runner's own fixture scenes (tests/fixtures/runner): it makes sounds,
// opens links and logs what the game sees, so each scenario form can be shown on a small scene.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/remote_settings.h"

namespace platform {

/// Plays sounds on its source, opens links, and logs what its controls report ("slid to 0.40",
/// "toggled on"), what the device says and which keys went down, for tests of the runner.
class ControlProbe : public Component {
  AMB_COMPONENT(ControlProbe)
 public:
  AudioSource* source = nullptr;
  std::shared_ptr<AudioClip> clip;

  void update() override {
    for (Key k : {Key::E, Key::Space, Key::Return, Key::Left, Key::Escape})
      if (Input::key_down(k)) log(k == Key::E ? "key E down" : "key down");
  }
  void Shot() {
    if (source) source->play_one_shot(clip);
  }
  void Play() {
    if (source) source->play();
  }
  void Slid(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "slid to %.2f", static_cast<double>(value));
    log(text);
  }
  void Toggled(bool on) { log(on ? "toggled on" : "toggled off"); }
  void Open(const std::string& url) { device().open_url(url); }
  void Remote(const std::string& key) { log("remote " + key + " = " + RemoteSettings::get_string(key, "(absent)")); }
  void Device() {
    log("screen " + std::to_string(device().screen_width()) + "x" + std::to_string(device().screen_height()) +
        (device().internet_reachable() ? ", online" : ", offline"));
  }
};

AMB_REGISTER_COMPONENT(ControlProbe) {
  b.field("source", &ControlProbe::source);
  b.field("clip", &ControlProbe::clip);
  b.op("Shot", &ControlProbe::Shot);
  b.op("Play", &ControlProbe::Play);
  b.op("Slid", &ControlProbe::Slid);
  b.op("Toggled", &ControlProbe::Toggled);
  b.op("Open", &ControlProbe::Open);
  b.op("Remote", &ControlProbe::Remote);
  b.op("Device", &ControlProbe::Device);
}

}  // namespace platform
