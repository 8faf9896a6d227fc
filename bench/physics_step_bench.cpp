// Cost of one physics step: 100 dynamic boxes resting on a static ground among 50 static triggers.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/physics_world.h"

namespace {

constexpr float kStep = 0.02f;

// Boxes on a 10 x 10 grid, every other one of the first fifty inside a zone, the
// other zones empty; the scene is stepped until everything has settled.
struct RestingScene {
  RestingScene() : world(256) {
    engine::BoxDef ground;
    ground.half_extents = {60, 0.5f, 60};
    ground.position = {0, -0.5f, 0};
    world.add_box(ground);
    for (int i = 0; i < 100; ++i) {
      engine::BoxDef box;
      box.kind = engine::BodyKind::Dynamic;
      box.position = {static_cast<float>(i % 10) * 2.5f, 0.5f, static_cast<float>(i / 10) * 2.5f};
      bodies.push_back(world.add_box(box));
    }
    for (int i = 0; i < 50; ++i) {
      engine::BoxDef zone;
      zone.is_trigger = true;
      zone.half_extents = {1, 1, 1};
      const bool around_a_box = i < 25;
      const int cell = around_a_box ? i * 2 : i;
      const float offset = around_a_box ? 0.0f : 1.25f;  // between boxes
      zone.position = {static_cast<float>(cell % 10) * 2.5f + offset, 1,
                       static_cast<float>(cell / 10) * 2.5f + offset};
      zone.half_extents = around_a_box ? platform::Vec3{1, 1, 1} : platform::Vec3{0.3f, 1, 0.3f};
      world.add_box(zone);
    }
    for (int i = 0; i < 300; ++i) world.step(kStep);
  }

  engine::PhysicsWorld world;
  std::vector<engine::ColliderId> bodies;
};

void report(benchmark::State& state, const engine::PhysicsWorld& world) {
  state.counters["events"] = static_cast<double>(world.events().size());
  state.counters["moved"] = static_cast<double>(world.moved().size());
}

// The usual case: settled bodies sleep, trigger stays are still reported.
void BM_physics_step_resting(benchmark::State& state) {
  RestingScene scene;
  for (auto _ : state) {
    scene.world.step(kStep);
    benchmark::DoNotOptimize(scene.world.events().data());
  }
  report(state, scene.world);
}
BENCHMARK(BM_physics_step_resting);

// Worst case for the same scene: every body is woken before each step, so all of
// them are simulated and all their contacts solved.
void BM_physics_step_all_awake(benchmark::State& state) {
  RestingScene scene;
  for (auto _ : state) {
    for (engine::ColliderId id : scene.bodies) {
      scene.world.set_linear_velocity(id, scene.world.linear_velocity(id));
    }
    scene.world.step(kStep);
    benchmark::DoNotOptimize(scene.world.events().data());
  }
  report(state, scene.world);
}
BENCHMARK(BM_physics_step_all_awake);

}  // namespace
