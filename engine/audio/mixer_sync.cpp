#include "engine/audio/mixer_sync.h"

#include "engine/audio/mixer_api.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_bank.h"
#include "engine/core/object_access.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace engine::audio {

using platform::AudioListener;
using platform::AudioSource;

namespace {
// Scenes hold a few dozen sources; more only costs one growth at load.
constexpr std::size_t kTrackedReserve = 128;

int mixer_volume(const AudioSource& source, float scale) {
  if (source.mute) return 0;
  const float level = std::clamp(source.volume, 0.0f, 1.0f) * std::max(scale, 0.0f) * AudioListener::volume();
  return std::clamp(static_cast<int>(std::lround(level * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}
}  // namespace

MixerSync::MixerSync(ClipBank& clips) : clips_(clips) { tracked_.reserve(kTrackedReserve); }

void MixerSync::sync() {
  // Channels whose clip came to its end are free again; the model is not told (it keeps its own time).
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_[ch].owner != 0 && mix().Mix_Playing(ch) == 0) channels_[ch] = Channel{};
  }
  for (Tracked& t : tracked_) t.seen = false;
  for (AudioSource* s = AudioSource::first_live(); s; s = s->next_live()) {
    if (ObjectAccess::destroyed(*s)) continue;  // destroyed, waiting for its scene to go
    sync_source(track(*s));
  }
  // A source that went (destroyed or freed) takes its sounds along; nothing keeps its address.
  for (std::size_t i = 0; i < tracked_.size();) {
    if (tracked_[i].seen) {
      ++i;
      continue;
    }
    halt_owned(tracked_[i].id, true);
    tracked_[i] = tracked_.back();
    tracked_.pop_back();
  }
}

void MixerSync::adopt_live_sources() {
  for (AudioSource* s = AudioSource::first_live(); s; s = s->next_live()) {
    track(*s).one_shots_seen = s->one_shot_count();
  }
}

void MixerSync::halt_all() {
  for (int ch = 0; ch < kChannels; ++ch) halt(ch);
  tracked_.clear();
}

MixerSync::Tracked& MixerSync::track(AudioSource& source) {
  for (Tracked& t : tracked_) {
    if (t.id == source.instance_id()) return t;
  }
  Tracked t;
  t.id = source.instance_id();
  t.source = &source;
  tracked_.push_back(t);
  return tracked_.back();
}

void MixerSync::sync_source(Tracked& t) {
  t.seen = true;
  AudioSource& s = *t.source;
  const bool audible = s.is_active_and_enabled();
  if (!audible) {
    halt_owned(t.id, true);
  } else if (s.play_serial() != t.play_seen) {
    halt_owned(t.id, false);
    if (s.is_started() && s.clip) start_channel(t.id, false, 1.0f, s.clip.get(), s.loop);
  } else if (!s.is_started()) {
    halt_owned(t.id, false);
  }
  t.play_seen = s.play_serial();
  play_one_shots(t, audible);
  apply_levels(s);
}

void MixerSync::play_one_shots(Tracked& t, bool audible) {
  const AudioSource& s = *t.source;
  const int count = s.one_shot_count();
  if (audible) {
    // More than the queue keeps in one frame: the oldest are lost, the latest play.
    for (int i = std::max(t.one_shots_seen, count - AudioSource::kRecentOneShots); i < count; ++i) {
      const AudioSource::OneShot& shot = s.recent_one_shot(i);
      if (shot.clip) start_channel(t.id, true, shot.volume_scale, shot.clip.get(), false);
    }
  }
  t.one_shots_seen = count;
}

int MixerSync::start_channel(std::uint64_t owner, bool one_shot, float scale, const platform::AudioClip* clip,
                             bool loop) {
  Mix_Chunk* chunk = clips_.get(clip->name);
  if (!chunk) return -1;
  int ch = 0;
  while (ch < kChannels && channels_[ch].owner != 0) ++ch;
  if (ch == kChannels) {
    if (!warned_full_) platform::log("audio: every mixer channel is busy; a clip was left out");
    warned_full_ = true;
    return -1;
  }
  // Silent until apply_levels gives it its volume in the same pass.
  mix().Mix_Volume(ch, 0);
  if (mix().Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
  channels_[ch] = Channel{owner, one_shot, scale, 0, false};
  return ch;
}

void MixerSync::halt(int ch) {
  if (channels_[ch].owner == 0) return;
  mix().Mix_HaltChannel(ch);
  channels_[ch] = Channel{};
}

void MixerSync::halt_owned(std::uint64_t owner, bool one_shots_too) {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_[ch].owner == owner && (one_shots_too || !channels_[ch].one_shot)) halt(ch);
  }
}

void MixerSync::apply_levels(const AudioSource& s) {
  const bool hold = AudioListener::paused() || s.is_paused();
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = channels_[ch];
    if (c.owner != s.instance_id()) continue;
    // Held first: a clip started during a pause is never heard at its volume before it.
    if (hold != c.paused) {
      hold ? mix().Mix_Pause(ch) : mix().Mix_Resume(ch);
      c.paused = hold;
    }
    if (const int v = mixer_volume(s, c.scale); v != c.volume) {
      mix().Mix_Volume(ch, v);
      c.volume = v;
    }
  }
}

int MixerSync::channel_of(const AudioSource& source) const {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_[ch].owner == source.instance_id() && !channels_[ch].one_shot) return ch;
  }
  return -1;
}

int MixerSync::one_shot_channels(const AudioSource& source, int* out, int max) const {
  int n = 0;
  for (int ch = 0; ch < kChannels && n < max; ++ch) {
    if (channels_[ch].owner == source.instance_id() && channels_[ch].one_shot) out[n++] = ch;
  }
  return n;
}

}  // namespace engine::audio
