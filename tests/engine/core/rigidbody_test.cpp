// The Rigidbody component's fields as scene data sets them reach the physics world.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "platform/physics.h"
#include "tests/engine/core/core_test_support.h"

namespace {

// One row of the test below: the two flags copied onto the body and whether the box should then
// fall. The kinematic row keeps gravity on, so it shows that kinematic wins over gravity.
struct BodyCase {
  const char* name;
  bool use_gravity;
  bool kinematic;
  bool falls;
};

class RigidbodyFields : public testing::TestWithParam<BodyCase> {};

TEST_P(RigidbodyFields, decide_whether_a_box_falls) {
  const BodyCase& c = GetParam();
  test::TempAssets assets;
  engine::Engine e({assets.root()});
  engine::SceneRecord& scene = e.world().add_scene("Test");
  e.world().set_active_scene(&scene);
  platform::GameObject& o = e.world().create("Box", scene, nullptr);
  o.transform().set_position({0, 10, 0});
  // The world takes ownership of the component, and the cast gives back its real type so that the
  // fields can be set.
  auto& body = static_cast<platform::Rigidbody&>(e.world().add_component(o, std::make_unique<platform::Rigidbody>()));
  body.use_gravity = c.use_gravity;
  body.kinematic = c.kinematic;
  e.world().add_component(o, std::make_unique<platform::BoxCollider>());
  // The object is activated last, once the body has its flags and the box its collider.
  e.world().activate(o);

  for (int i = 0; i < 50; ++i) e.run_frame(0.02f);  // one second
  const float y = o.transform().position().y;
  if (c.falls) {
    // Falling from y = 10 for a second ends near 5.1; the bound of 6 leaves room for the error of
    // stepping in 0.02 s frames.
    EXPECT_LT(y, 6.0f);  // about 4.9 m in a second of free fall
  } else {
    EXPECT_FLOAT_EQ(y, 10.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RigidbodyFields,
                         testing::Values(BodyCase{"with_gravity", true, false, true},
                                         BodyCase{"without_gravity", false, false, false},
                                         BodyCase{"kinematic", true, true, false}),
                         [](const testing::TestParamInfo<BodyCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
