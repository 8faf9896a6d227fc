// Audio sources and the global listener (volume and pause).
#pragma once

#include <memory>

#include "platform/reflect.h"

namespace platform {

class AudioSource : public Component {
  AMB_COMPONENT(AudioSource)
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  bool mute = false;
  bool loop = false;
  bool play_on_awake = true;

  /// Starts the clip from its beginning.
  void play();
  /// Stops the clip.
  void stop();
  /// Holds the clip where it is.
  void pause();
  /// Goes on from where pause() held it.
  void unpause();
  /// Plays a clip once over whatever the source plays.
  void play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale = 1.0f);
  /// True while the clip plays (a looping clip until stopped).
  bool is_playing() const;
  /// The clip given to the last play_one_shot (headless runs check it).
  const std::shared_ptr<AudioClip>& last_one_shot() const { return last_one_shot_; }
  /// How many one-shot clips were played.
  int one_shot_count() const { return one_shot_count_; }

  void on_enable() override;
  void on_disable() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  float started_at_ = 0;
  std::shared_ptr<AudioClip> last_one_shot_;
  int one_shot_count_ = 0;
};

/// The listener of the run: master volume and the pause of every source (reset when the game stops).
class AudioListener {
 public:
  /// Master volume, 0 to 1.
  static float volume();
  static void set_volume(float volume);
  /// True while every source is held.
  static bool paused();
  static void set_paused(bool paused);
};

}  // namespace platform
