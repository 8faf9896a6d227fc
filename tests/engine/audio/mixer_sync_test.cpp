// The mixer under SDL's dummy sound driver: what the audio model says is what the channels do.
#include "tests/engine/audio/mixer_fixture.h"

// SDL keeps a few bytes of its audio set-up for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so"; }

namespace {

using platform::AudioListener;
using platform::AudioSource;
using test::Mixer;

// Checks that SDL_mixer's channels follow the state of the audio sources and the listener. A test
// changes a source, its object or the listener, lets engine::audio::sync() carry the change over,
// then compares the channels the engine reports with Mix_Playing, Mix_Paused and Mix_Volume.
// Nothing is expected on a channel before such a sync, which run_frame makes by itself in the
// first test. Channel numbers are read while a sound still plays, because the engine answers -1
// once it has let go of one.
TEST_F(Mixer, a_looping_source_keeps_its_channel_frame_after_frame) {
  AudioSource& siren = source("clips/long.wav", true);
  engine_.run_frame(0.02f);  // the frame pump syncs
  const int ch = engine::audio::channel_of(siren);
  // SDL_mixer takes channel -1 to mean all channels together, so the test must end here rather
  // than ask about -1 below.
  ASSERT_GE(ch, 0);
  for (int i = 0; i < 20; ++i) engine_.run_frame(0.02f);
  EXPECT_EQ(engine::audio::channel_of(siren), ch);
  EXPECT_EQ(Mix_Playing(ch), 1);
  EXPECT_EQ(Mix_Paused(ch), 0);

  siren.stop();
  // stop() reaches the channel through this sync; `ch` keeps the old number, so the silence can be
  // asked of the channel itself.
  engine::audio::sync();
  EXPECT_EQ(engine::audio::channel_of(siren), -1);
  EXPECT_EQ(Mix_Playing(ch), 0);
}

TEST_F(Mixer, a_clip_that_came_to_its_end_is_not_started_again_until_played) {
  AudioSource& voice = source("clips/long.wav", false);
  engine::audio::sync();
  const int ch = engine::audio::channel_of(voice);
  ASSERT_GE(ch, 0);
  Mix_HaltChannel(ch);  // as the mixer does at the end of the samples
  // The source was never told to stop, so a sync that started every source without a channel would
  // bring the clip back here.
  for (int i = 0; i < 3; ++i) engine::audio::sync();
  EXPECT_EQ(engine::audio::channel_of(voice), -1);

  voice.play();
  engine::audio::sync();
  // The number is read afresh, since a replay need not get the channel it had before.
  const int again = engine::audio::channel_of(voice);
  ASSERT_GE(again, 0);
  EXPECT_EQ(Mix_Playing(again), 1);
}

TEST_F(Mixer, play_while_playing_starts_the_clip_over_on_one_channel) {
  AudioSource& voice = source("clips/long.wav", false);
  engine::audio::sync();
  voice.play();
  engine::audio::sync();
  int channels_of_voice = 0;
  // Passing -1 to Mix_AllocateChannels only returns how many channels there are. Each playing one
  // adds 1, so a restart that left the first run sounding would sum to 2.
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) channels_of_voice += Mix_Playing(ch);
  EXPECT_EQ(channels_of_voice, 1);
}

TEST_F(Mixer, a_one_shot_plays_once_and_its_channel_is_freed_when_it_ends) {
  // With no clip of its own the source takes no main channel, and whatever sounds is a one-shot.
  AudioSource& clicks = source(nullptr, false, false);
  clicks.play_one_shot(clip("clips/other.wav"));
  engine::audio::sync();
  ASSERT_EQ(one_shots(clicks), 1);
  const int ch = first_one_shot(clicks);
  EXPECT_EQ(Mix_Playing(ch), 1);
  engine::audio::sync();
  EXPECT_EQ(one_shots(clicks), 1) << "played again at the next frame";

  Mix_HaltChannel(ch);  // the end of the clip
  engine::audio::sync();
  engine::audio::sync();
  EXPECT_EQ(one_shots(clicks), 0);
  // The source's own count stays at 1 after the channel is freed: it does not go down when a shot
  // ends.
  EXPECT_EQ(clicks.one_shot_count(), 1);
}

TEST_F(Mixer, one_shots_of_one_frame_all_play_up_to_the_queue_length) {
  AudioSource& clicks = source(nullptr, false, false);
  auto shot = clip("clips/other.wav");
  clicks.play_one_shot(shot);
  clicks.play_one_shot(shot);
  engine::audio::sync();
  EXPECT_EQ(one_shots(clicks), 2);

  // Three shots more than the queue holds are asked for between two syncs, and those three are
  // lost. The two from the earlier sync still sound and do not count against the queue, hence the
  // sum below.
  for (int i = 0; i < AudioSource::kRecentOneShots + 3; ++i) clicks.play_one_shot(shot);
  engine::audio::sync();
  EXPECT_EQ(one_shots(clicks), 2 + AudioSource::kRecentOneShots);
}

TEST_F(Mixer, one_shots_queued_before_the_device_opened_do_not_burst_out) {
  // The device is closed first so that the shot is asked for while nothing can play it. After the
  // new start the first sync must take it as past.
  engine::audio::stop();
  AudioSource& clicks = source(nullptr, false, false);
  clicks.play_one_shot(clip("clips/other.wav"));
  ASSERT_TRUE(engine::audio::start(engine_));
  engine::audio::sync();
  EXPECT_EQ(one_shots(clicks), 0);
}

TEST_F(Mixer, the_listener_pause_holds_every_channel_and_releases_them) {
  AudioSource& siren = source("clips/long.wav", true);
  AudioSource& clicks = source(nullptr, false, false);
  clicks.play_one_shot(clip("clips/other.wav"));
  engine::audio::sync();
  const int main_ch = engine::audio::channel_of(siren);
  const int shot_ch = first_one_shot(clicks);
  ASSERT_GE(main_ch, 0);
  ASSERT_GE(shot_ch, 0);

  AudioListener::set_paused(true);
  clicks.play_one_shot(clip("clips/other.wav"));  // queued during the pause: held too
  engine::audio::sync();
  int held[8];
  const int n = engine::audio::one_shot_channels(clicks, held, 8);
  // Two are the shot already sounding and the one queued during the pause. The loops below read
  // held[0] up to held[n - 1], so the count is settled first.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Mix_Paused(main_ch), 1);
  for (int i = 0; i < n; ++i) EXPECT_EQ(Mix_Paused(held[i]), 1);
  // Mix_Playing also counts a paused channel as playing, which is what tells a hold from a halt.
  EXPECT_EQ(Mix_Playing(main_ch), 1) << "held, not stopped";

  AudioListener::set_paused(false);
  engine::audio::sync();
  EXPECT_EQ(Mix_Paused(main_ch), 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(Mix_Paused(held[i]), 0);
}

TEST_F(Mixer, a_paused_source_holds_only_its_own_channel) {
  AudioSource& siren = source("clips/long.wav", true);
  // The second source is there to show that pausing the first leaves its neighbour's channel
  // running.
  AudioSource& music = source("clips/other.wav", true);
  engine::audio::sync();
  siren.pause();
  engine::audio::sync();
  EXPECT_EQ(Mix_Paused(engine::audio::channel_of(siren)), 1);
  EXPECT_EQ(Mix_Paused(engine::audio::channel_of(music)), 0);
  siren.unpause();
  engine::audio::sync();
  EXPECT_EQ(Mix_Paused(engine::audio::channel_of(siren)), 0);
}

TEST_F(Mixer, volume_mute_and_listener_volume_reach_the_channel) {
  struct Case {
    float volume;
    bool mute;
    float listener;
    int expected;
  };
  // The expected level is volume times listener volume, kept within 0 to 1, times MIX_MAX_VOLUME,
  // which is 128: 0.5 * 0.5 * 128 gives 32, while 3.0 ends at 128 and -1.0 at 0. Mute gives 0
  // whatever the rest says.
  const Case cases[] = {
      {1.0f, false, 1.0f, MIX_MAX_VOLUME}, {0.5f, false, 1.0f, 64}, {0.5f, false, 0.5f, 32},
      {1.0f, true, 1.0f, 0},               {1.0f, false, 0.0f, 0},  {3.0f, false, 1.0f, MIX_MAX_VOLUME},
      {-1.0f, false, 1.0f, 0},
  };
  AudioSource& siren = source("clips/long.wav", true);
  engine::audio::sync();
  const int ch = engine::audio::channel_of(siren);
  ASSERT_GE(ch, 0);
  // All rows run on one playing channel, so each must also undo the one before: the row after the
  // muted one sets mute back to false.
  for (const Case& c : cases) {
    siren.volume = c.volume;
    siren.mute = c.mute;
    AudioListener::set_volume(c.listener);
    engine::audio::sync();
    EXPECT_EQ(Mix_Volume(ch, -1), c.expected)
        << "volume " << c.volume << " mute " << c.mute << " listener " << c.listener;
  }
}

TEST_F(Mixer, a_one_shot_is_scaled_by_its_source_and_follows_its_mute) {
  AudioSource& clicks = source(nullptr, false, false);
  clicks.volume = 0.5f;
  clicks.play_one_shot(clip("clips/other.wav"), 0.5f);
  engine::audio::sync();
  const int ch = first_one_shot(clicks);
  ASSERT_GE(ch, 0);
  // Source volume 0.5 times the shot's own 0.5 times 128 is 32. Mix_Volume with -1 reads the level
  // without setting it.
  EXPECT_EQ(Mix_Volume(ch, -1), 32);
  // The shot is already sounding, so mute has to act on running one-shots and not just when they
  // start.
  clicks.mute = true;
  engine::audio::sync();
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
}

TEST_F(Mixer, a_destroyed_source_stops_its_channels_and_is_forgotten) {
  AudioSource& siren = source("clips/long.wav", true);
  // The source now has a main channel and a one-shot channel, and its destruction must silence
  // both.
  siren.play_one_shot(clip("clips/other.wav"));
  engine::audio::sync();
  const int main_ch = engine::audio::channel_of(siren);
  const int shot_ch = first_one_shot(siren);
  ASSERT_GE(main_ch, 0);
  ASSERT_GE(shot_ch, 0);

  engine_.world().destroy_now(siren.game_object());
  engine::audio::sync();
  EXPECT_EQ(Mix_Playing(main_ch), 0);
  EXPECT_EQ(Mix_Playing(shot_ch), 0);

  // The scene goes and frees the source: the mixer holds nothing of it (the sanitizer would tell).
  engine_.world().unload_scene(*scene_);
  // The fixture's pointer still names the unloaded scene, so it is replaced before another source
  // is made.
  scene_ = &engine_.world().add_scene("Next");
  engine_.world().set_active_scene(scene_);
  AudioSource& next = source("clips/long.wav", true);
  engine::audio::sync();
  EXPECT_GE(engine::audio::channel_of(next), 0);
}

TEST_F(Mixer, a_source_on_an_object_made_inactive_goes_silent) {
  AudioSource& siren = source("clips/long.wav", true);
  engine::audio::sync();
  const int ch = engine::audio::channel_of(siren);
  ASSERT_GE(ch, 0);
  engine_.world().set_active(siren.game_object(), false);
  engine::audio::sync();
  EXPECT_EQ(Mix_Playing(ch), 0);
  engine_.world().set_active(siren.game_object(), true);  // plays on awake again
  engine::audio::sync();
  // Only some valid channel is required, not the earlier number.
  EXPECT_GE(engine::audio::channel_of(siren), 0);
}

TEST_F(Mixer, each_clip_file_is_decoded_once) {
  source("clips/long.wav", true);
  AudioSource& clicks = source("clips/long.wav", true);
  for (int i = 0; i < 10; ++i) {
    clicks.play_one_shot(clip("clips/other.wav"));
    engine::audio::sync();
  }
  // Two sources share one file and ten one-shots share the other, so twelve uses make two decodes.
  EXPECT_EQ(engine::audio::clip_decodes(), 2);
}

TEST_F(Mixer, an_unreadable_clip_is_logged_once_and_the_rest_plays) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // source names it.
  std::ofstream(assets_.path() / "clips/broken.wav") << "not a sound";
  test::LogRecorder log;
  AudioSource& broken = source("clips/broken.wav", true);
  AudioSource& siren = source("clips/long.wav", true);
  for (int i = 0; i < 5; ++i) {
    // Asking again in each round gives the mixer five occasions to report the file, of which one
    // may reach the log.
    broken.play();
    engine::audio::sync();
  }
  EXPECT_EQ(engine::audio::channel_of(broken), -1);
  EXPECT_GE(engine::audio::channel_of(siren), 0);
  EXPECT_EQ(log.count_containing("broken.wav"), 1);
}

// Without start() nothing opens the sound device: headless runs and the other tests stay silent.
TEST(MixerOff, frames_without_start_open_no_device) {
  // Declared before the engine so that the folder outlives it.
  test::TempFolder assets;
  engine::Engine engine(engine::EngineConfig{assets.path()});
  for (int i = 0; i < 3; ++i) engine.run_frame(0.02f);
  EXPECT_FALSE(engine::audio::running());
  // SDL_WasInit answers with a mask of the subsystems now open. Tests that ran earlier in this
  // process must have closed audio again for it to be 0.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
