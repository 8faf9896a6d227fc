// Keeps SDL_mixer's channels in line with the audio model: the sources that play, hold or
// stopped, their volume times the listener's, mute, loop, the listener's pause, and the queued
// one-shots. The model never knows the mixer exists; the mixer reads it once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class AudioSource;
class AudioClip;
}

namespace engine::audio {

class ClipBank;

class MixerSync {
 public:
  static constexpr int kChannels = 32;

  explicit MixerSync(ClipBank& clips);
  MixerSync(const MixerSync&) = delete;
  MixerSync& operator=(const MixerSync&) = delete;

  /// Takes the sources that live now as they are: one-shots they played before the device
  /// opened stay unheard; their own clips still start at the next sync.
  void adopt_live_sources();
  /// Reads every live source and the listener, and starts, halts, holds and sets the channels.
  void sync();
  /// Halts every channel it started and forgets the sources.
  void halt_all();

  /// The channel playing the source's own clip, or -1.
  int channel_of(const platform::AudioSource& source) const;
  /// The channels playing the source's one-shots, up to `max` of them into `out`; returns how many.
  int one_shot_channels(const platform::AudioSource& source, int* out, int max) const;

 private:
  struct Tracked {
    std::uint64_t id = 0;
    platform::AudioSource* source = nullptr;
    std::uint32_t play_seen = 0;
    int one_shots_seen = 0;
    bool seen = false;
  };
  struct Channel {
    std::uint64_t owner = 0;  // the source's instance id; 0: free
    bool one_shot = false;
    float scale = 1.0f;
    int volume = -1;  // what the mixer was last given
    bool paused = false;
  };

  Tracked& track(platform::AudioSource& source);
  void sync_source(Tracked& t);
  void play_one_shots(Tracked& t, bool audible);
  int start_channel(std::uint64_t owner, bool one_shot, float scale, const platform::AudioClip* clip, bool loop);
  void halt(int channel);
  void halt_owned(std::uint64_t owner, bool one_shots_too);
  void apply_levels(const platform::AudioSource& source);

  ClipBank& clips_;
  std::vector<Tracked> tracked_;
  std::array<Channel, kChannels> channels_{};
  bool warned_full_ = false;
};

}  // namespace engine::audio
