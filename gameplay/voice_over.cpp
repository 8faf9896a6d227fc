// The cut-scene's voice-over.
#include "gameplay/voice_over.h"

#include <string>

#include "platform/device.h"
#include "platform/log.h"

namespace gameplay {

// Plays one randomly drawn clip when the object starts, or logs what it needs and stays silent.
void VoiceOver::start() {
  audiosf = game_object().get_component<platform::AudioSource>();
  // The draw goes by `kClipsDrawn`, not by the list's length, so a shorter list is turned away
  // before it is indexed.
  if (!audiosf || VoiceOvers.size() < static_cast<std::size_t>(kClipsDrawn)) {
    platform::log("VoiceOver: needs an audio source and " + std::to_string(kClipsDrawn) + " clips, has " +
                  std::to_string(VoiceOvers.size()));
    return;
  }
  const int r = platform::device().random_range(0, kClipsDrawn);
  audiosf->clip = VoiceOvers[static_cast<std::size_t>(r)];
  audiosf->play();
}

AMB_REGISTER_COMPONENT(VoiceOver) {
  b.field("VoiceOvers", &VoiceOver::VoiceOvers);
  b.field("audiosf", &VoiceOver::audiosf);
}

}  // namespace gameplay
