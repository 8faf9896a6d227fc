// LoadTest: loads "FirstScene" at once on its first frame.
#include "core/load_test.h"

#include "platform/scene.h"

namespace core {

void LoadTest::start() { platform::load_scene("FirstScene"); }

AMB_REGISTER_COMPONENT(LoadTest) {}

}  // namespace core
