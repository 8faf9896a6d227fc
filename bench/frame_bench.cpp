// One frame of a busy scene: 2,000 objects, 500 per-frame components, 100 bodies, 50 triggers.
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
  void update() override {
    x_ = x_ > 100.0f ? -100.0f : x_ + 0.5f;
    agent->set_next_position({x_, 1.3f, -150});
    agent->set_destination({150, 0, 150});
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

void BM_GameplayFrame(benchmark::State& state) {
  engine::Engine engine(engine::EngineConfig{"."});
  engine::World& world = engine.world();
  engine::SceneRecord& scene = world.add_scene("Bench");
  world.set_active_scene(&scene);

  auto& ground = make(world, scene, nullptr, {0, -0.5f, 0});
  add<platform::BoxCollider>(world, ground).size = {400, 1, 400};
  // Drivable ground with a few buildings on it, and one route planned per frame across it.
  add<platform::NavMeshSource>(world, ground);
  for (int i = 0; i < 5; ++i) {
    auto& block = make(world, scene, nullptr, {-100.0f + 50.0f * static_cast<float>(i), 5, 20});
    add<platform::BoxCollider>(world, block).size = {30, 10, 30};
    add<platform::NavMeshSource>(world, block).walkable = false;
  }
  auto& route = make(world, scene, nullptr, {});
  RouteProbe& probe = add<RouteProbe>(world, route);
  probe.agent = &add<platform::NavMeshAgent>(world, route);
  int objects = 1;
  // 50 triggers in a row, two bodies resting in each.
  for (int i = 0; i < 50; ++i) {
    auto& zone = make(world, scene, nullptr, {static_cast<float>(i) * 6.0f, 1, 0});
    auto& box = add<platform::BoxCollider>(world, zone);
    box.is_trigger = true;
    box.size = {4, 2, 4};
    add<StayCounter>(world, zone);
    ++objects;
  }
  for (int i = 0; i < 100; ++i) {
    auto& body = make(world, scene, nullptr, {static_cast<float>(i / 2) * 6.0f + (i % 2 ? 1.0f : -1.0f), 0.5f, 0});
    add<platform::BoxCollider>(world, body);
    add<platform::Rigidbody>(world, body);
    ++objects;
  }
  // The rest: a hierarchy of plain objects, 500 of them spinning.
  int spinners = 0;
  platform::Transform* parent = nullptr;
  while (objects < 2000) {
    auto& o = make(world, scene, objects % 20 == 0 ? nullptr : parent, {1, 0, 0});
    if (objects % 20 == 0) parent = &o.transform();
    if (spinners < 500 && objects % 3 == 0) {
      add<Spinner>(world, o);
      ++spinners;
    }
    ++objects;
  }
  std::vector<platform::GameObject*> roots = scene.roots;
  for (auto* r : roots) world.activate(*r);

  // Settle: bodies come to rest, first-frame work and pools warm up.
  for (int i = 0; i < 240; ++i) engine.run_frame(1.0f / 60.0f);
  probe.corners = 0;

  std::vector<double> frame_us;
  frame_us.reserve(1 << 16);
  long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    const long before = bench_allocations();
    auto t0 = std::chrono::steady_clock::now();
    engine.run_frame(1.0f / 60.0f);
    auto t1 = std::chrono::steady_clock::now();
    allocations += bench_allocations() - before;
    ++frames;
    if (frame_us.size() < frame_us.capacity())
      frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(frame_us.begin(), frame_us.end());
  state.counters["median_frame_us"] = frame_us.empty() ? 0 : frame_us[frame_us.size() / 2];
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["objects"] = static_cast<double>(world.object_count());
  state.counters["per_frame_components"] = static_cast<double>(world.updates().size());
  state.counters["colliders"] = static_cast<double>(engine.physics().collider_count());
  state.counters["route_corners"] = frames ? static_cast<double>(probe.corners) / static_cast<double>(frames) : 0;
}

}  // namespace

BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);
