// Moved bodies find their collider component through the link the world keeps, also after others go.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/physics.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace {

/// Destroys a chosen object the first time its owner hits something, as a level's pickups do.
class DestroyOnHit : public platform::Component {
  AMB_COMPONENT(DestroyOnHit)
 public:
  platform::GameObject* victim = nullptr;
  void on_collision_enter(platform::Collider&) override {
    if (victim == nullptr) return;
    platform::destroy_now(victim);
    victim = nullptr;
  }
};

}  // namespace

AMB_REGISTER_COMPONENT(DestroyOnHit) {}

namespace {

constexpr float kDt = 0.02f;
constexpr int kBodies = 24;

struct Column {
  platform::GameObject* object;
  float x;
  bool gone = false;
};

class ColliderLink : public testing::Test {
 protected:
  ColliderLink() : engine_(engine::EngineConfig{std::filesystem::temp_directory_path().string()}) {}

  // The ground and the bodies; extra adds components to body i before it becomes active.
  template <class Extra>
  void build(Extra&& extra) {
    scene_ = &world().add_scene("Test");
    world().set_active_scene(scene_);
    platform::GameObject& ground = world().create("Ground", *scene_, nullptr);
    ground.transform().set_position({0, -0.5f, 0});
    add<platform::BoxCollider>(ground).size = {200, 1, 200};
    world().activate(ground);
    // Each body falls in its own column, from its own height, so a pose handed to the wrong
    // component shows as a box out of its column.
    for (int i = 0; i < kBodies; ++i) {
      platform::GameObject& o = world().create("Body", *scene_, nullptr);
      const float x = static_cast<float>(i) * 3.0f;
      o.transform().set_position({x, 2.0f + static_cast<float>(i) * 0.5f, 0});
      add<platform::Rigidbody>(o);
      add<platform::BoxCollider>(o);
      extra(i, o);
      world().activate(o);
      columns_.push_back({&o, x});
    }
  }
  void build() {
    build([](int, platform::GameObject&) {});
  }

  engine::World& world() { return engine_.world(); }

  template <class T>
  T& add(platform::GameObject& o) {
    return static_cast<T&>(world().add_component(o, std::make_unique<T>()));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_.run_frame(kDt);
  }

  // Every body still there rests on the ground in its own column.
  void expect_all_rest_in_their_columns() {
    for (const Column& c : columns_) {
      if (c.gone) continue;
      const platform::Vec3 p = c.object->transform().position();
      EXPECT_NEAR(p.x, c.x, 0.05f) << "body of column " << c.x;
      EXPECT_NEAR(p.y, 0.5f, 0.05f) << "body of column " << c.x;
    }
  }

  engine::Engine engine_;
  engine::SceneRecord* scene_ = nullptr;
  std::vector<Column> columns_;
};

TEST_F(ColliderLink, bodies_keep_their_own_poses_when_colliders_go_mid_fall) {
  build();
  frames(10);  // all falling
  // Gone in every way a collider leaves: destroyed now, destroyed at the end of the frame, disabled,
  // its object deactivated. The first and the last of the list among them, where the links move most.
  platform::destroy_now(columns_[0].object);
  columns_[0].gone = true;
  platform::destroy(columns_[kBodies - 1].object);
  columns_[kBodies - 1].gone = true;
  columns_[5].object->get_component<platform::BoxCollider>()->set_enabled(false);
  columns_[5].gone = true;
  columns_[9].object->set_active(false);
  columns_[9].gone = true;
  frames(1);
  for (int i = 12; i < 18; i += 2) {
    platform::destroy_now(columns_[static_cast<std::size_t>(i)].object);
    columns_[static_cast<std::size_t>(i)].gone = true;
  }
  frames(150);
  expect_all_rest_in_their_columns();
  EXPECT_EQ(engine_.physics().collider_count(), static_cast<std::size_t>(1 + kBodies - 7));

  // A collider that comes back takes part again, with its own pose.
  columns_[5].object->get_component<platform::BoxCollider>()->set_enabled(true);
  columns_[5].gone = false;
  frames(100);
  expect_all_rest_in_their_columns();
}

TEST_F(ColliderLink, a_body_destroyed_by_a_collision_handler_leaves_the_others_right) {
  // The lowest bodies land first and each takes another with it, one of them the last in the list.
  std::vector<DestroyOnHit*> handlers;
  build([&](int i, platform::GameObject& o) {
    if (i < 2) handlers.push_back(&add<DestroyOnHit>(o));
  });
  handlers[0]->victim = columns_[kBodies - 1].object;
  columns_[kBodies - 1].gone = true;
  handlers[1]->victim = columns_[3].object;
  columns_[3].gone = true;
  frames(200);
  expect_all_rest_in_their_columns();
  EXPECT_TRUE(columns_[kBodies - 1].object->destroyed());
  EXPECT_TRUE(columns_[3].object->destroyed());
}

}  // namespace
