// One frame of a busy scene at rest (2,000 objects, 500 per-frame components, 100 bodies, 50 triggers),
// and the same scene from a quarter to sixteen times that size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/physics.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace {

/// A per-frame component that does a little work, as game components do.
class Spinner : public platform::Component {
  AMB_COMPONENT(Spinner)
 public:
  float speed = 30.0f;
  void update() override {
    angle_ += speed * platform::Time::delta_time();
    transform().set_local_rotation(platform::Quat::euler(0, angle_, 0));
  }

 private:
  float angle_ = 0;
};

/// Plans a route every frame from a moving point, as the route agent does for a driving ambulance.
class RouteProbe : public platform::Component {
  AMB_COMPONENT(RouteProbe)
 public:
  platform::NavMeshAgent* agent = nullptr;
  std::size_t corners = 0;
  platform::Vec3 origin;
  void update() override {
    x_ = x_ > 100.0f ? -100.0f : x_ + 0.5f;
    agent->set_next_position(origin + platform::Vec3{x_, 1.3f, -150});
    agent->set_destination(origin + platform::Vec3{150, 0, 150});
    corners += agent->corners().size();
  }

 private:
  float x_ = -100;
};

/// Counts trigger stays, like the loading bar does.
class StayCounter : public platform::Component {
  AMB_COMPONENT(StayCounter)
 public:
  int stays = 0;
  void on_trigger_stay(platform::Collider&) override { ++stays; }
};

}  // namespace

AMB_REGISTER_COMPONENT(Spinner) { b.field("speed", &Spinner::speed); }
AMB_REGISTER_COMPONENT(StayCounter) { b.field("stays", &StayCounter::stays); }
AMB_REGISTER_COMPONENT(RouteProbe) {}

namespace {

platform::GameObject& make(engine::World& world, engine::SceneRecord& scene, platform::Transform* parent,
                           platform::Vec3 position) {
  platform::GameObject& o = world.create("Object", scene, parent);
  o.transform().set_local_position(position);
  return o;
}

template <class T>
T& add(engine::World& world, platform::GameObject& o) {
  return static_cast<T&>(world.add_component(o, std::make_unique<T>()));
}

// The busy scene at `quarters` / 4 of its size, settled: every body rests on the ground in its
// zone and sleeps, as the boxes of a level do. Triggers sit on a square grid with the ground under
// all of it, so no body ever falls off.
struct BusyScene {
  explicit BusyScene(int quarters, bool with_route = false) : engine(engine::EngineConfig{"."}) {
    engine::World& world = engine.world();
    engine::SceneRecord& scene = world.add_scene("Bench");
    world.set_active_scene(&scene);
    const int zones = 50 * quarters / 4;
    const int total = 2000 * quarters / 4;
    const int spinning = 500 * quarters / 4;
    int side = 1;
    while (side * side < zones) ++side;
    constexpr float kSpacing = 6.0f;
    const float extent = static_cast<float>(side) * kSpacing;

    auto& ground = make(world, scene, nullptr, {extent * 0.5f, -0.5f, extent * 0.5f});
    add<platform::BoxCollider>(world, ground).size = {extent + 20, 1, extent + 20};
    int objects = 1;
    if (with_route) add_district(world, scene);
    // Zones (triggers), two bodies resting in each.
    for (int i = 0; i < zones; ++i) {
      const platform::Vec3 at{(static_cast<float>(i % side) + 0.5f) * kSpacing, 0,
                              (static_cast<float>(i / side) + 0.5f) * kSpacing};
      auto& zone = make(world, scene, nullptr, {at.x, 1, at.z});
      auto& box = add<platform::BoxCollider>(world, zone);
      box.is_trigger = true;
      box.size = {4, 2, 4};
      add<StayCounter>(world, zone);
      for (float dx : {-1.0f, 1.0f}) {
        auto& body = make(world, scene, nullptr, {at.x + dx, 0.5f, at.z});
        add<platform::BoxCollider>(world, body);
        rigidbodies.push_back(&add<platform::Rigidbody>(world, body));
      }
      objects += 3;
    }
    // The rest: a hierarchy of plain objects, some of them spinning.
    int spinners = 0;
    platform::Transform* parent = nullptr;
    while (objects < total) {
      auto& o = make(world, scene, objects % 20 == 0 ? nullptr : parent, {1, 0, 0});
      if (objects % 20 == 0) parent = &o.transform();
      if (spinners < spinning && objects % 3 == 0) {
        add<Spinner>(world, o);
        ++spinners;
      }
      ++objects;
    }
    std::vector<platform::GameObject*> roots = scene.roots;
    for (auto* r : roots) world.activate(*r);

    // Settle: bodies come to rest, first-frame work and pools warm up.
    for (int i = 0; i < 240; ++i) engine.run_frame(1.0f / 60.0f);
  }

  // A drivable district beside the busy grid, with a few buildings, and one route planned across
  // it every frame, as the route guidance does.
  void add_district(engine::World& world, engine::SceneRecord& scene) {
    const platform::Vec3 origin{1000, 0, 1000};
    auto& ground = make(world, scene, nullptr, origin + platform::Vec3{0, -0.5f, 0});
    add<platform::BoxCollider>(world, ground).size = {400, 1, 400};
    add<platform::NavMeshSource>(world, ground);
    for (int i = 0; i < 5; ++i) {
      auto& block = make(world, scene, nullptr, origin + platform::Vec3{-100.0f + 50.0f * static_cast<float>(i), 5, 20});
      add<platform::BoxCollider>(world, block).size = {30, 10, 30};
      add<platform::NavMeshSource>(world, block).walkable = false;
    }
    auto& route = make(world, scene, nullptr, origin);
    RouteProbe& probe = add<RouteProbe>(world, route);
    probe.origin = origin;
    probe.agent = &add<platform::NavMeshAgent>(world, route);
  }

  // Bodies below the ground's top: they missed it and fall for good. A scene at rest has none.
  int bodies_fallen() {
    int fallen = 0;
    engine.world().visit([&](platform::GameObject& o) {
      if (o.get_component<platform::Rigidbody>() && o.transform().position().y < 0.25f) ++fallen;
      return true;
    });
    return fallen;
  }

  engine::Engine engine;
  std::vector<platform::Rigidbody*> rigidbodies;
};

// Runs the frames of the benchmark loop and reports the median frame and the scene's size. With
// keep_awake, every body is woken before each frame, so all of them move and are copied back.
void run_frames(benchmark::State& state, BusyScene& scene, bool keep_awake = false) {
  std::vector<double> frame_us;
  frame_us.reserve(1 << 16);
  long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    const long before = bench_allocations();
    auto t0 = std::chrono::steady_clock::now();
    if (keep_awake) {
      for (platform::Rigidbody* body : scene.rigidbodies) body->set_velocity(body->velocity());
    }
    scene.engine.run_frame(1.0f / 60.0f);
    auto t1 = std::chrono::steady_clock::now();
    allocations += bench_allocations() - before;
    ++frames;
    if (frame_us.size() < frame_us.capacity())
      frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(frame_us.begin(), frame_us.end());
  const double median = frame_us.empty() ? 0 : frame_us[frame_us.size() / 2];
  const auto objects = static_cast<double>(scene.engine.world().object_count());
  state.counters["median_frame_us"] = median;
  state.counters["ns_per_object"] = objects > 0 ? median * 1000.0 / objects : 0;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["objects"] = objects;
  state.counters["per_frame_components"] = static_cast<double>(scene.engine.world().updates().size());
  state.counters["colliders"] = static_cast<double>(scene.engine.physics().collider_count());
  state.counters["bodies_fallen"] = scene.bodies_fallen();
}

// One frame of the busy scene: 2,000 objects, 500 per-frame components, 100 bodies, 50 triggers.
void BM_GameplayFrame(benchmark::State& state) {
  BusyScene scene(4, /*with_route=*/true);
  run_frames(state, scene);
}

// The same scene at 0.25x, 1x, 4x and 16x (the argument in quarters): the cost per object
// (ns_per_object) should stay flat.
void BM_GameplayFrameScaling(benchmark::State& state) {
  BusyScene scene(static_cast<int>(state.range(0)));
  run_frames(state, scene);
  state.counters["scale"] = static_cast<double>(state.range(0)) / 4.0;
}

// The worst case of the same scenes: every body awake, so each step moves all of them.
void BM_GameplayFrameAwakeScaling(benchmark::State& state) {
  BusyScene scene(static_cast<int>(state.range(0)));
  run_frames(state, scene, true);
  state.counters["scale"] = static_cast<double>(state.range(0)) / 4.0;
}

}  // namespace

BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameplayFrameScaling)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameplayFrameAwakeScaling)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
