// Tests for the tween engine: timing, loops, completion, kills and callbacks that re-enter it.
#include "engine/tween/tweener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::TweenDef;
using engine::Tweener;
using engine::TweenId;
using platform::Ease;

// Drives a Tweener by hand with chosen time steps and checks what its tweens write, when they
// complete and which stay active. Most tests build settings from a linear one-second definition,
// so expected values can be read straight from the elapsed time, and record writes through a Probe
// or a counter. The later tests call back into the tweener from setters and completion callbacks,
// where the order of writes, kills and new tweens matters. No time passes except through update,
// whose first argument is game time and whose second is unscaled time.
TweenDef linear(float duration) {
  TweenDef def;
  def.duration = duration;
  def.ease = Ease::Linear;
  return def;
}

// The last value a float tween wrote, and how often it wrote.
struct Probe {
  // Starts outside the ranges the tests tween over, so a tween that never wrote cannot pass for
  // one that wrote 0.
  float value = -1.0f;
  int writes = 0;
  // The returned function holds this Probe's address, so the Probe must neither move nor be
  // destroyed while a tween can still write to it.
  std::function<void(float)> setter() {
    return [this](float v) {
      value = v;
      ++writes;
    };
  }
};

TEST(Tweener, float_tween_follows_its_ease_and_lands_on_the_end_value) {
  Tweener tweener;
  Probe p;
  TweenDef def = linear(1.0f);
  def.ease = Ease::OutQuad;
  int done = 0;
  const TweenId id = tweener.to_float(2.0f, 6.0f, def, p.setter(), [&] { ++done; });
  ASSERT_GT(id, 0);
  EXPECT_TRUE(tweener.is_active(id));

  tweener.update(0.5f, 0.5f);
  // OutQuad at half time is 0.75, so the value is 2 + 4 * 0.75 = 5. After the next quarter second
  // it is 2 + 4 * 0.9375 = 5.75.
  EXPECT_FLOAT_EQ(p.value, 2.0f + 4.0f * 0.75f);
  tweener.update(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(p.value, 2.0f + 4.0f * (1 - 0.25f * 0.25f));
  tweener.update(0.25f, 0.25f);
  EXPECT_EQ(p.value, 6.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tweener.is_active(id));
  EXPECT_EQ(tweener.active_count(), 0u);

  // A finished tween must stay silent: the write count remains at the three updates that moved it.
  tweener.update(1.0f, 1.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(p.writes, 3);
}

TEST(Tweener, vector_and_colour_tweens_move_every_component) {
  Tweener tweener;
  platform::Vec2 v2;
  platform::Vec3 v3;
  platform::Color c;
  tweener.to_vec2({0, 10}, {4, 20}, linear(1), [&](platform::Vec2 v) { v2 = v; });
  tweener.to_vec3({0, 0, 0}, {2, -4, 6}, linear(1), [&](platform::Vec3 v) { v3 = v; });
  tweener.to_color({1, 1, 1, 1}, {0, 0.5f, 1, 0}, linear(1), [&](platform::Color v) { c = v; });
  tweener.update(0.5f, 0.5f);
  // Exact comparison works here because half time and these end points are all represented exactly
  // in binary.
  EXPECT_EQ(v2, (platform::Vec2{2, 15}));
  EXPECT_EQ(v3, (platform::Vec3{1, -2, 3}));
  EXPECT_EQ(c, (platform::Color{0.5f, 0.75f, 1, 0.5f}));
  tweener.update(0.5f, 0.5f);
  EXPECT_EQ(v2, (platform::Vec2{4, 20}));
  EXPECT_EQ(v3, (platform::Vec3{2, -4, 6}));
  EXPECT_EQ(c, (platform::Color{0, 0.5f, 1, 0}));
}

TEST(Tweener, game_time_tween_stands_still_at_time_scale_zero_while_unscaled_one_runs) {
  Tweener tweener;
  Probe game, real;
  TweenDef def = linear(1.0f);
  tweener.to_float(0, 1, def, game.setter());
  // The first tween keeps the settings it was created with, so changing def here affects only the
  // second one.
  def.unscaled_time = true;
  tweener.to_float(0, 1, def, real.setter());

  tweener.update(0.25f, 0.25f);
  for (int i = 0; i < 2; ++i) tweener.update(0.0f, 0.25f);  // paused: game time does not pass
  EXPECT_FLOAT_EQ(game.value, 0.25f);
  EXPECT_EQ(game.writes, 1);
  EXPECT_FLOAT_EQ(real.value, 0.75f);
  tweener.update(0.0f, 0.25f);
  EXPECT_EQ(real.value, 1.0f);
  // Only the game-time tween is left; it has had 0.25 s, while the unscaled one has had its full
  // second.
  EXPECT_EQ(tweener.active_count(), 1u);
}

TEST(Tweener, delay_holds_the_tween_and_carries_the_leftover_time) {
  Tweener tweener;
  Probe p;
  TweenDef def = linear(1.0f);
  def.delay = 0.5f;
  tweener.to_float(0, 10, def, p.setter());
  tweener.update(0.25f, 0.25f);
  EXPECT_EQ(p.writes, 0);  // nothing is written while waiting
  tweener.update(0.5f, 0.5f);
  // Of the 0.75 s passed, 0.5 s went to the delay. The remaining 0.25 s counts towards the tween
  // instead of being lost with the frame that ended the wait.
  EXPECT_FLOAT_EQ(p.value, 2.5f);
}

TEST(Tweener, loops_restart_or_yoyo_and_end_where_the_last_loop_ends) {
  struct Case {
    const char* name;
    TweenDef::LoopType type;
    int loops;
    float at_1_25;  // value 1.25 s in
    float end;
  };
  const Case cases[] = {
      {"restart x2", TweenDef::LoopType::Restart, 2, 2.5f, 10.0f},
      {"yoyo x2", TweenDef::LoopType::Yoyo, 2, 7.5f, 0.0f},
      {"yoyo x3", TweenDef::LoopType::Yoyo, 3, 7.5f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tweener tweener;
    Probe p;
    TweenDef def = linear(1.0f);
    def.loops = c.loops;
    def.loop_type = c.type;
    int done = 0;
    tweener.to_float(0, 10, def, p.setter(), [&] { ++done; });
    // This lands a quarter of the way into the second loop: a restart has climbed to 2.5 again,
    // while a yoyo has come back from 10 to 7.5.
    tweener.update(1.25f, 1.25f);
    EXPECT_FLOAT_EQ(p.value, c.at_1_25);
    // The limit of 40 steps, 5 s in all, turns a tween that never completes into a failed check
    // instead of a hang. The longest case needs only 1.75 s more.
    for (int i = 0; i < 40 && done == 0; ++i) tweener.update(0.125f, 0.125f);
    EXPECT_EQ(p.value, c.end);
    EXPECT_EQ(done, 1);
  }
}

TEST(Tweener, one_long_step_across_several_loops_completes_once) {
  Tweener tweener;
  Probe p;
  TweenDef def = linear(1.0f);
  def.loops = 3;
  def.loop_type = TweenDef::LoopType::Yoyo;
  int done = 0;
  tweener.to_float(0, 10, def, p.setter(), [&] { ++done; });
  tweener.update(100.0f, 100.0f);
  EXPECT_EQ(p.value, 10.0f);
  EXPECT_EQ(done, 1);
  // The loops skipped inside one step leave no writes of their own; the setter sees just the final
  // value.
  EXPECT_EQ(p.writes, 1);
}

TEST(Tweener, endless_loops_never_complete_and_survive_huge_steps) {
  Tweener tweener;
  Probe p;
  TweenDef def = linear(1.0f);
  def.loops = -1;
  def.loop_type = TweenDef::LoopType::Yoyo;
  int done = 0;
  const TweenId id = tweener.to_float(0, 10, def, p.setter(), [&] { ++done; });
  for (int i = 0; i < 1000; ++i) {
    tweener.update(0.1f, 0.1f);
    ASSERT_GE(p.value, 0.0f);
    ASSERT_LE(p.value, 10.0f);
  }
  // 3e9 one-second loops exceed what a 32-bit int can count, and 1e38 is close to the float limit,
  // so neither the loop count nor the elapsed time may overflow.
  tweener.update(3.0e9f, 3.0e9f);
  tweener.update(1.0e38f, 1.0e38f);
  tweener.update(0.25f, 0.25f);
  EXPECT_TRUE(std::isfinite(p.value));
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(tweener.is_active(id));

  // Yoyo direction still alternates after all that.
  const float a = p.value;
  tweener.update(0.125f, 0.125f);
  const float step = p.value - a;
  // The second pair of samples is taken 1.25 s after the first, in the next loop. As long as
  // neither pair straddles a turn, the tween covers the same distance in the opposite direction.
  tweener.update(1.0f, 1.0f);
  tweener.update(0.125f, 0.125f);
  const float b = p.value;
  tweener.update(0.125f, 0.125f);
  EXPECT_FLOAT_EQ(p.value - b, -step);
}

TEST(Tweener, completions_in_one_frame_run_in_creation_order) {
  Tweener tweener;
  std::vector<std::string> order;
  tweener.to_float(0, 1, linear(1.0f), {}, [&] { order.push_back("a"); });
  tweener.to_float(0, 1, linear(0.5f), {}, [&] { order.push_back("b"); });
  tweener.to_float(0, 1, linear(1.0f), {}, [&] { order.push_back("c"); });
  tweener.update(0.5f, 0.5f);
  // "b" finished one update earlier. "a" and "c" end together in this one, so creation order
  // decides between them.
  tweener.update(0.5f, 0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(Tweener, completion_callback_sees_the_final_value) {
  Tweener tweener;
  Probe p;
  float seen = -1;
  tweener.to_float(0.1f, 0.3f, linear(0.75f), p.setter(), [&] { seen = p.value; });
  // The steps do not land on 0.75 s, so the last one overshoots. The callback must still find
  // exactly the end value, with the write made before it runs.
  for (int i = 0; i < 10; ++i) tweener.update(0.1f, 0.1f);
  EXPECT_EQ(seen, 0.3f);
}

TEST(Tweener, kill_stops_where_it_is_or_completes_to_the_end) {
  struct Case {
    bool complete;
    int loops;
    TweenDef::LoopType type;
    float value;
    int done;
  };
  // Completing means jumping to where the tween would finally rest, not to the end of the current
  // loop. An endless tween has no last loop, so it goes to its end value, 10.
  const Case cases[] = {
      {false, 1, TweenDef::LoopType::Restart, 2.5f, 0},
      {true, 1, TweenDef::LoopType::Restart, 10.0f, 1},
      {true, 2, TweenDef::LoopType::Yoyo, 0.0f, 1},  // the last loop of an even yoyo ends at the start
      {true, -1, TweenDef::LoopType::Yoyo, 10.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.complete ? "complete" : "stop") + " loops " + std::to_string(c.loops));
    Tweener tweener;
    Probe p;
    TweenDef def = linear(1.0f);
    def.loops = c.loops;
    def.loop_type = c.type;
    int done = 0;
    const TweenId id = tweener.to_float(0, 10, def, p.setter(), [&] { ++done; });
    tweener.update(0.25f, 0.25f);
    tweener.kill(id, c.complete);
    EXPECT_FALSE(tweener.is_active(id));
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(done, c.done);
    tweener.update(1.0f, 1.0f);
    tweener.kill(id, true);  // a second kill of a finished id does nothing
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(done, c.done);
  }
}

TEST(Tweener, kill_with_complete_during_delay_still_jumps_to_the_end) {
  Tweener tweener;
  Probe p;
  TweenDef def = linear(1.0f);
  def.delay = 5.0f;
  // The delay has not passed, so nothing was written before the kill; completing must skip the
  // wait as well as the remaining run.
  const TweenId id = tweener.to_float(0, 10, def, p.setter());
  tweener.update(1.0f, 1.0f);
  tweener.kill(id, true);
  EXPECT_EQ(p.value, 10.0f);
}

TEST(Tweener, kill_target_kills_only_that_targets_tweens) {
  Tweener tweener;
  int car = 0, door = 0;
  Probe a, b, other;
  TweenDef def = linear(1.0f);
  def.target = &car;
  const TweenId ia = tweener.to_float(0, 1, def, a.setter());
  const TweenId ib = tweener.to_float(0, 1, def, b.setter());
  def.target = &door;
  const TweenId io = tweener.to_float(0, 1, def, other.setter());
  tweener.to_float(0, 1, linear(1.0f), {});  // no target

  // A null target matches nothing, even though a tween without a target exists. Otherwise this
  // call would kill unrelated tweens.
  EXPECT_EQ(tweener.kill_target(nullptr), 0);
  EXPECT_EQ(tweener.kill_target(&car, true), 2);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_FALSE(tweener.is_active(ia));
  EXPECT_FALSE(tweener.is_active(ib));
  EXPECT_TRUE(tweener.is_active(io));
  EXPECT_EQ(tweener.kill_target(&car), 0);
  // The door's tween and the one without a target are left.
  EXPECT_EQ(tweener.active_count(), 2u);
}

TEST(Tweener, kill_all_with_complete_finishes_everything) {
  Tweener tweener;
  int done = 0;
  for (int i = 0; i < 5; ++i) tweener.to_float(0, 1, linear(1.0f + i), {}, [&] { ++done; });
  tweener.kill_all(true);
  EXPECT_EQ(done, 5);
  EXPECT_EQ(tweener.active_count(), 0u);
  tweener.to_float(0, 1, linear(1.0f), {}, [&] { ++done; });
  tweener.kill_all();
  // By default kill_all drops tweens without calling their completion callbacks, so the count
  // stays at 5.
  EXPECT_EQ(done, 5);
}

TEST(Tweener, kill_all_copes_with_callbacks_that_kill_and_start_tweens) {
  Tweener tweener;
  int a = 0, b = 0, c = 0, d = 0;
  TweenId second = 0, started = 0;
  tweener.to_float(0, 1, linear(1.0f), {}, [&] {
    ++a;
    // The lambda holds second by reference, so it reads the id assigned below, not the 0 it has
    // when the lambda is made.
    tweener.kill(second);
    started = tweener.to_float(0, 1, linear(1.0f), {}, [&] { ++d; });
  });
  second = tweener.to_float(0, 1, linear(1.0f), {}, [&] { ++b; });
  tweener.to_float(0, 1, linear(1.0f), {}, [&] { ++c; });
  tweener.kill_all(true);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);  // killed quietly by the first callback before its turn came
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 0);  // started during the kill, so it is not part of it
  EXPECT_TRUE(tweener.is_active(started));
  EXPECT_EQ(tweener.active_count(), 1u);
}

TEST(Tweener, completion_callback_can_chain_a_new_tween) {
  // One chain link plus 15 long tweens fill 16 slots, so the first link's successor needs a
  // new slot from inside a completion callback.
  Tweener tweener(16);
  Probe p;
  std::vector<TweenId> ids;
  // The function captures itself by reference, so it must outlive the tweens that call it. It
  // stops the chain once 20 ids are recorded.
  std::function<void()> next = [&] {
    if (ids.size() < 20) ids.push_back(tweener.to_float(0, 1, linear(0.5f), p.setter(), next));
  };
  next();
  for (int i = 0; i < 15; ++i) tweener.to_float(0, 1, linear(100.0f), {});
  int frames = 0;
  // The 15 long tweens remain active throughout, so a count of 15 means the chain is over. The
  // frame limit keeps a broken chain from looping for ever.
  while (tweener.active_count() > 15 && frames < 100) {
    tweener.update(0.25f, 0.25f);
    ++frames;
  }
  EXPECT_EQ(ids.size(), 20u);
  // A tween started in a callback waits for the next update instead of jumping ahead.
  EXPECT_EQ(frames, 20 * 2);
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
}

TEST(Tweener, setters_can_kill_their_own_tween_and_later_ones_mid_update) {
  Tweener tweener;
  TweenId self = 0, later = 0;
  int self_writes = 0, later_writes = 0, later_done = 0;
  self = tweener.to_float(0, 1, linear(1.0f), [&](float) {
    ++self_writes;
    // self is already assigned when this runs, because a tween's first write comes from update,
    // not from to_float.
    tweener.kill(self);
    // Completing from inside a setter writes the end value and calls the callback at once; the
    // running update must then skip that tween when it reaches it.
    tweener.kill(later, true);
  });
  later = tweener.to_float(0, 1, linear(1.0f), [&](float) { ++later_writes; }, [&] { ++later_done; });
  tweener.update(0.25f, 0.25f);
  EXPECT_EQ(self_writes, 1);
  EXPECT_EQ(later_writes, 1);  // only the completion jump, not a regular step too
  EXPECT_EQ(later_done, 1);
  EXPECT_EQ(tweener.active_count(), 0u);
  tweener.update(0.25f, 0.25f);
  EXPECT_EQ(self_writes, 1);
}

TEST(Tweener, setter_that_completes_its_own_tween_does_not_recurse) {
  Tweener tweener;
  TweenId id = 0;
  int writes = 0, done = 0;
  // The jump to the end calls this setter again, which asks for the same kill again. That second
  // request has to be ignored, or the two would call each other without end.
  id = tweener.to_float(0, 1, linear(1.0f), [&](float) {
    ++writes;
    tweener.kill(id, true);
  }, [&] { ++done; });
  tweener.update(0.25f, 0.25f);
  EXPECT_EQ(writes, 2);  // the regular step, then the jump to the end
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweener.active_count(), 0u);
}

TEST(Tweener, completion_callback_can_kill_all_and_restart_itself) {
  Tweener tweener;
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    // On the first run this also completes the nine-second tween, which is why others reaches 1
    // long before that tween's time is up. The replacement is started after the kill, so it
    // survives.
    tweener.kill_all(true);  // must not recurse into the tween that is completing
    if (runs < 3) tweener.to_float(0, 1, linear(0.5f), {}, again);
  };
  tweener.to_float(0, 1, linear(0.5f), {}, again);
  int others = 0;
  tweener.to_float(0, 1, linear(9.0f), {}, [&] { ++others; });
  for (int i = 0; i < 10; ++i) tweener.update(0.5f, 0.5f);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(others, 1);
  EXPECT_EQ(tweener.active_count(), 0u);
}

TEST(Tweener, update_called_from_a_callback_is_ignored) {
  Tweener tweener;
  Probe p;
  tweener.to_float(0, 1, linear(1.0f), p.setter());
  // If the nested updates counted, the first tween would be past 0.5 after the two quarter-second
  // steps.
  tweener.to_float(0, 1, linear(1.0f), [&](float) { tweener.update(0.5f, 0.5f); });
  tweener.update(0.25f, 0.25f);
  tweener.update(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(p.value, 0.5f);
}

TEST(Tweener, ids_keep_growing_when_slots_are_reused) {
  Tweener tweener(1);
  TweenId first = tweener.to_float(0, 1, linear(1.0f), {});
  TweenId previous = first;
  tweener.kill(first);
  // With capacity for one tween, each new one can take over the place of the tween just killed. An
  // old id must not match the newcomer, or a late kill would stop the wrong tween.
  for (int i = 0; i < 1000; ++i) {
    const TweenId id = tweener.to_float(0, 1, linear(1.0f), {});
    ASSERT_GT(id, previous);
    previous = id;
    tweener.kill(id);
  }
  const TweenId live = tweener.to_float(0, 1, linear(1.0f), {});
  EXPECT_FALSE(tweener.is_active(first));
  EXPECT_TRUE(tweener.is_active(live));
  // Zero and negative ids never belong to a live tween, so a TweenId that starts at 0 can stand
  // for "none".
  EXPECT_FALSE(tweener.is_active(0));
  EXPECT_FALSE(tweener.is_active(-5));
  tweener.kill(first);
  EXPECT_TRUE(tweener.is_active(live));
}

TEST(Tweener, more_tweens_than_capacity_all_run) {
  Tweener tweener(2);
  // The vector gets its full size before any setter is taken, because growing it later would move
  // the probes the setters point to.
  std::vector<Probe> probes(50);
  for (Probe& p : probes) tweener.to_float(0, 1, linear(1.0f), p.setter());
  EXPECT_EQ(tweener.active_count(), 50u);
  tweener.update(1.0f, 1.0f);
  for (const Probe& p : probes) EXPECT_EQ(p.value, 1.0f);
  EXPECT_EQ(tweener.active_count(), 0u);
}

TEST(Tweener, meaningless_settings_and_deltas_do_not_break_it) {
  Tweener tweener;
  Probe zero, nan_duration, negative_delay, zero_loops;
  int done = 0;
  TweenDef def = linear(0.0f);
  tweener.to_float(0, 1, def, zero.setter(), [&] { ++done; });
  def.duration = std::nanf("");
  tweener.to_float(0, 1, def, nan_duration.setter(), [&] { ++done; });
  def = linear(1.0f);
  def.delay = -3.0f;
  tweener.to_float(0, 1, def, negative_delay.setter());
  // The negative delay set above still applies, and it counts as none. Zero loops are played as
  // one, so this tween ends after a full second.
  def.loops = 0;
  tweener.to_float(0, 1, def, zero_loops.setter(), [&] { ++done; });

  // These tweens run on game time, so the NaN and the -1 in the first argument are what must not
  // advance them.
  tweener.update(std::nanf(""), -1.0f);
  tweener.update(-1.0f, INFINITY);
  EXPECT_EQ(zero.writes, 0);  // no time has passed yet
  tweener.update(0.5f, 0.5f);
  EXPECT_EQ(zero.value, 1.0f);
  EXPECT_EQ(nan_duration.value, 1.0f);
  EXPECT_FLOAT_EQ(negative_delay.value, 0.5f);
  tweener.update(0.5f, 0.5f);
  EXPECT_EQ(zero_loops.value, 1.0f);
  // The three completions come from the zero duration, the NaN duration and the zero loop count;
  // the tween with the negative delay has no callback.
  EXPECT_EQ(done, 3);
}

TEST(Tweener, callbacks_released_after_the_tween_ends) {
  // Captured state must not outlive the tween: the game captures handles to its objects.
  Tweener tweener;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  // Both callbacks hold a copy of the token. Once the local one is reset, the tween alone keeps
  // the integer alive.
  const TweenId id = tweener.to_float(0, 1, linear(1.0f), [token](float) {}, [token] {});
  token.reset();
  tweener.update(0.5f, 0.5f);
  EXPECT_FALSE(watch.expired());
  tweener.kill(id);
  // The kill itself has to drop both callbacks; waiting until the slot is reused would keep the
  // captured objects alive for an unknown time.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
