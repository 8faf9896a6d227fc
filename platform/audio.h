// Audio sources and the global listener (volume and pause).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/reflect.h"

namespace platform {

class AudioSource : public Component {
  AMB_COMPONENT(AudioSource)
 public:
  /// A clip given to play_one_shot, kept for whatever plays the sources.
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volume_scale = 1.0f;
  };
  /// How many of the latest one-shots stay readable through recent_one_shot().
  static constexpr int kRecentOneShots = 4;

  AudioSource();
  ~AudioSource() override;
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
  /// The one-shot number `index` (0 = the first), while it is among the latest kRecentOneShots.
  const OneShot& recent_one_shot(int index) const { return recent_one_shots_[static_cast<std::size_t>(index % kRecentOneShots)]; }
  /// True from play() until stop(), held or not, even past the end of the clip.
  bool is_started() const { return playing_; }
  /// True while pause() holds the clip.
  bool is_paused() const { return paused_; }
  /// Counts play() calls, so a player can tell a restart from a clip that goes on.
  std::uint32_t play_serial() const { return play_serial_; }

  /// Every live source, for the engine's mixer: first_live(), then next_live() until null.
  static AudioSource* first_live();
  AudioSource* next_live() const { return next_live_; }
  /// A number no other source of this run has had, for a player that tracks sources.
  std::uint64_t instance_id() const { return instance_id_; }

  void on_enable() override;
  void on_disable() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  float started_at_ = 0;
  std::shared_ptr<AudioClip> last_one_shot_;
  int one_shot_count_ = 0;
  std::array<OneShot, kRecentOneShots> recent_one_shots_;
  std::uint32_t play_serial_ = 0;
  std::uint64_t instance_id_ = 0;
  AudioSource* prev_live_ = nullptr;
  AudioSource* next_live_ = nullptr;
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
