// Templates that place each other: a scene whose expansion passes the object limit is refused
// before it is built, with one message naming the templates that multiply.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"
#include "engine/core/scene_builder.h"
#include "engine/core/scene_manager.h"
#include "platform/reflect.h"
#include "tests/engine/core/core_test_support.h"

namespace {

// Each one built is one template object built; the fan-out fixture puts one in every template.
class FanOutPiece : public platform::Component {
  AMB_COMPONENT(FanOutPiece)
 public:
  FanOutPiece() { ++built; }
  // Shared by every test in the program, so a test that reads it sets it to zero first.
  static inline int built = 0;
  int mark = 0;
};

}  // namespace

AMB_REGISTER_COMPONENT(FanOutPiece) { b.field("mark", &FanOutPiece::mark); }

namespace {

namespace fs = std::filesystem;

// "prefabs/<folder>/t00.json > ... > t<last>.json"
std::string chain(const std::string& folder, int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%02d.json", i);
    text += (i > first ? " > prefabs/" : "prefabs/") + folder + "/" + name;
  }
  return text;
}

// Templates t00..t<levels-1> under prefabs/<folder>/, each placing the next `fan` times.
void write_fan_out(const test::TempAssets& assets, const std::string& folder, int levels, int fan) {
  for (int i = 0; i < levels; ++i) {
    std::string children;
    // The last level gets no children, which ends the chain; without that test it would refer to a
    // file that is never written.
    for (int k = 0; i + 1 < levels && k < fan; ++k) {
      char next[64];
      std::snprintf(next, sizeof next, R"({"name": "C%d", "prefab": "prefabs/%s/t%02d.json"})", k, folder.c_str(), i + 1);
      children += (k > 0 ? ", " : "") + std::string(next);
    }
    char name[32];
    std::snprintf(name, sizeof name, "prefabs/%s/t%02d.json", folder.c_str(), i);
    // The "T" here is the template's own name; the entries that place it call it C0, C1 and so on.
    assets.write(name, R"({"name": "T", "children": [)" + children + "]}");
  }
}

TEST(TemplateExpansion, fan_out_fixture_is_refused_before_anything_is_built_naming_the_chain) {
  // Has to come before the load, since the check below wants exactly zero pieces built.
  FanOutPiece::built = 0;
  engine::Engine e({fs::path(AMB_TEST_FIXTURES) / "engine"});
  test::LogCapture log;
  EXPECT_FALSE(e.scenes().load_now("FanOut"));
  const std::string& error = e.scenes().last_error();
  EXPECT_NE(error.find("scenes/FanOut.json: /Town: "), std::string::npos) << error;
  EXPECT_NE(error.find("more than 100000 objects"), std::string::npos) << error;
  // The whole chain of 22 templates has to be named, from t00 to t21.
  EXPECT_NE(error.find(chain("fanout", 0, 21)), std::string::npos) << error;
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(FanOutPiece::built, 0);  // counted, not built: 4 million objects would take gigabytes
  EXPECT_EQ(e.world().object_count(), 0u);
  // The engine goes on and loads the next scene.
  EXPECT_TRUE(e.scenes().load_now("First")) << e.scenes().last_error();
}

// The objects field is read only for scenes that load and message only for refused ones, so a row
// leaves the other at 0 or null.
struct ExpansionCase {
  const char* what;
  const char* scene;
  bool loads;
  std::size_t objects;  // when it loads
  const char* message;  // when refused: a part of the message
};

// Two families: "small" (10 levels, fan 2: 1,023 objects) and "big" (16 levels, fan 2: 65,535 objects).
const ExpansionCase kCases[] = {
    {"a fan-out under the limit loads whole",
     R"({"objects": [{"name": "Root", "prefab": "prefabs/small/t00.json"}]})", true, 1023, nullptr},
    {"two placements that fit one by one but not together",
     R"({"objects": [{"name": "One", "prefab": "prefabs/big/t00.json"},
                     {"name": "Two", "prefab": "prefabs/big/t00.json"}]})",
     false, 0, "/Two: placing template \"prefabs/big/t00.json\" here would make the scene more than 100000 objects"},
    {"a fan-out reached through a placing entry's own children names the chain from there",
     R"({"objects": [{"name": "Wrap", "prefab": "prefabs/small/t09.json",
                      "children": [{"name": "In", "prefab": "prefabs/big/t00.json"},
                                   {"name": "Again", "prefab": "prefabs/big/t00.json"}]}]})",
     false, 0, "/Wrap: placing template \"prefabs/small/t09.json\" here would make the scene more than 100000 objects; "
               "templates placing each other: prefabs/big/t00.json > prefabs/big/t01.json > prefabs/big/t02.json"},
    {"a fan-out inside a template that is placed once names the outer template first",
     R"({"objects": [{"name": "Outer", "prefab": "prefabs/outer.json"}]})", false, 0,
     "templates placing each other: prefabs/outer.json > prefabs/big/t00.json > prefabs/big/t01.json"},
};

class Expansion : public testing::TestWithParam<ExpansionCase> {};

// One "big" family of 65,535 objects fits under 100,000, but two make 131,070, so the second
// placement is the one refused. In the Wrap case the placed template t09 is the last of its family
// and adds a single object; the entry's own children pass the limit, so the chain named starts
// with them.
TEST_P(Expansion, loads_within_the_limit_and_is_refused_past_it) {
  test::TempAssets assets;
  write_fan_out(assets, "small", 10, 2);
  write_fan_out(assets, "big", 16, 2);
  assets.write("prefabs/outer.json", R"({"name": "Outer", "children": [
      {"name": "A", "prefab": "prefabs/big/t00.json"}, {"name": "B", "prefab": "prefabs/big/t00.json"}]})");
  assets.write("scenes/S.json", GetParam().scene);
  engine::Engine e({assets.root()});
  test::LogCapture log;
  const bool loaded = e.scenes().load_now("S");
  // Stops the test on a mismatch, so neither branch below reads a field that its row left empty.
  ASSERT_EQ(loaded, GetParam().loads) << e.scenes().last_error();
  if (loaded) {
    // Root is the template's root object under another name, not one more on top, so the total is
    // 1023 and not 1024.
    EXPECT_EQ(e.world().object_count(), GetParam().objects);
  } else {
    EXPECT_NE(e.scenes().last_error().find(GetParam().message), std::string::npos) << e.scenes().last_error();
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(e.world().object_count(), 0u);
  }
}

// The descriptions hold spaces, which GoogleTest does not allow in a name, so the cases are
// numbered instead.
INSTANTIATE_TEST_SUITE_P(Scenes, Expansion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExpansionCase>& param) { return "case_" + std::to_string(param.index); });

TEST(TemplateExpansion, instantiating_a_fan_out_at_run_time_is_refused_too) {
  FanOutPiece::built = 0;
  engine::Engine e({fs::path(AMB_TEST_FIXTURES) / "engine"});
  ASSERT_TRUE(e.scenes().load_now("First")) << e.scenes().last_error();
  // First has objects of its own, so the check at the end compares with this count and not with
  // zero.
  const std::size_t before = e.world().object_count();
  std::string error;
  const platform::Prefab* prefab = e.assets().prefab("prefabs/fanout/t00.json", error);
  // Getting the template works even though its expansion is far too large; the refusal has to come
  // from instantiate.
  ASSERT_NE(prefab, nullptr) << error;
  test::LogCapture log;
  EXPECT_EQ(e.scenes().instantiate(*prefab, nullptr, nullptr), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  // The chain starts at t01 here, because t00 is the template being instantiated and the
  // placements inside it are what gets refused.
  EXPECT_NE(log.lines[0].find(chain("fanout", 1, 21)), std::string::npos) << log.lines[0];
  EXPECT_LE(FanOutPiece::built, 1);  // at most the root, taken down again
  // Allows for the root object still being counted after the refusal, but nothing beyond it.
  EXPECT_LE(e.world().object_count(), before + 1);
}

}  // namespace
