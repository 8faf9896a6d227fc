// The runner's render-model parts: the graphics device keys and malformed render checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/script_run.h"

namespace {

namespace fs = std::filesystem;

using test::ScriptRun;

// Scripts run over the gameplay fixtures, and the tests judge a run only by its exit status and
// its trace lines. Well-formed graphics device keys must be taken both at the top of a script and
// in a step, while a bad value must give a non-zero status and an error line naming the key.
// Material and line checks on objects that lack such a renderer must fail and trace the reason.
ScriptRun run(const std::string& text) { return test::run_script(text, fs::path(AMB_TEST_FIXTURES) / "gameplay"); }

TEST(RenderDevice, device_keys_of_the_graphics_device_are_taken_and_bad_ones_reported) {
  const std::string ok = R"({"start": "Materials",
      "device": {"shader_level": 20, "render_textures": false, "half_float_textures": false, "screen": [800, 600]},
      "steps": [{"device": {"shader_level": 30}}, {"expect": {"material": "/Plain", "property": "_Color"}}]})";
  EXPECT_EQ(run(ok).status, 0);
  struct Case {
    const char* device;
    const char* message;
  };
  const Case bad[] = {{R"({"shader_level": "high"})", "device.shader_level is a whole number"},
                      {R"({"render_textures": 1})", "device.render_textures is true or false"},
                      {R"({"screen": [800]})", "device.screen is [width, height]"},
                      {R"({"screen": [0, 600]})", "device.screen is [width, height]"}};
  for (const Case& c : bad) {
    // The closing scene check is needed because a scenario that checks nothing is refused with
    // status 2, which would also satisfy the non-zero test below.
    const ScriptRun r = run(std::string(R"({"start": "Materials", "steps": [{"device": )") + c.device +
                      R"(}, {"expect": {"scene": "Materials"}}]})");
    EXPECT_NE(r.status, 0) << c.device;
    EXPECT_TRUE(r.has("error", c.message)) << c.device;
  }
}

TEST(RenderChecks, a_material_check_on_an_object_without_a_renderer_fails_with_the_reason) {
  const ScriptRun r = run(R"({"start": "CamRotate",
      "steps": [{"expect": {"material": "/Vehicle", "property": "_Color"}},
                {"expect": {"material": "CamRotate.x", "property": "_Color"}},
                {"expect": {"line": "/Vehicle"}}]})");
  // All three messages come from one run, so a failed check must not stop the steps after it.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has("expect", "/Vehicle has no renderer with a material"));
  EXPECT_TRUE(r.has("expect", "CamRotate.x is no material field"));
  EXPECT_TRUE(r.has("expect", "no line renderer on /Vehicle"));
}

}  // namespace
