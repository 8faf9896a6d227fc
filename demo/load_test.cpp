// LoadTest: loads "FirstScene" at once on its first frame.
#include "demo/load_test.h"

#include "platform/scene.h"

namespace demo {

void LoadTest::start() { platform::load_scene("FirstScene"); }

AMB_REGISTER_COMPONENT(LoadTest) {}

}  // namespace demo
