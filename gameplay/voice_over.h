// Plays one voice-over clip, drawn at random, during the accident cut-scene.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/reflect.h"

namespace gameplay {

/// At its first frame plays one of its first three clips on its own audio source.
class VoiceOver : public platform::Component {
  AMB_COMPONENT(VoiceOver)
 public:
  /// Clips drawn from; only the first three are ever used.
  static constexpr int kClipsDrawn = 3;

  std::vector<std::shared_ptr<platform::AudioClip>> VoiceOvers;
  platform::AudioSource* audiosf = nullptr;

  void start() override;
};

}  // namespace gameplay
