// Scene files: what loads, and how bad files are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "tests/engine/core/core_test_support.h"

namespace {

/// A component with one field of each kind the loader reads.
class Holder : public platform::Component {
  // Scene files use this type under the name "Holder"; the registration below lists the fields
  // they may set and the operations they may call.
  AMB_COMPONENT(Holder)
 public:
  int count = 0;
  float ratio = 0;
  std::string label;
  std::vector<int> limits;
  // References are written in scene files as object paths, and the loader stores a pointer to the
  // object it finds.
  platform::GameObject* panel = nullptr;
  // The path still names an object, but the pointer goes to that object's Text; an object without
  // one is refused ("object without the component" below).
  platform::Text* caption = nullptr;
  std::vector<platform::GameObject*> items;
  // Given as an asset path. It refers to the template itself, which puts nothing into the scene
  // until it is instantiated.
  const platform::Prefab* level = nullptr;
  void Ping() { ++pings; }
  // Takes an argument so that a listener's "arg" has a type to be checked against.
  void Add(int n) { pings += n; }
  // Not registered as a field, so scene data reaches it through the two operations alone.
  int pings = 0;
};

}  // namespace

// The strings are the names used in scene files, spelled exactly: "cuont" in the cases below is
// refused as an unknown field. A new member that scenes should set needs its own line here.
AMB_REGISTER_COMPONENT(Holder) {
  b.field("count", &Holder::count);
  b.field("ratio", &Holder::ratio);
  b.field("label", &Holder::label);
  b.field("limits", &Holder::limits);
  b.field("panel", &Holder::panel);
  b.field("caption", &Holder::caption);
  b.field("items", &Holder::items);
  b.field("level", &Holder::level);
  b.op("Ping", &Holder::Ping);
  b.op("Add", &Holder::Add);
}

namespace {

// Logic comes first yet refers to objects under Canvas, so references can be resolved only after
// the objects they name exist. The Button refers back to Logic, and Panel starts inactive to show
// that a path still finds it and that the listener can turn it on.
constexpr const char* kGood = R"({
  "objects": [
    { "name": "Logic", "components": [ { "type": "Holder", "count": 3, "ratio": 0.5, "label": "hi",
        "limits": [60, 90], "panel": "/Canvas/Panel", "caption": "/Canvas/Caption",
        "items": ["/Canvas/Panel", "/Canvas/Caption"], "level": "prefabs/level.json" } ] },
    { "name": "Canvas", "children": [
        { "name": "Panel", "active": false },
        { "name": "Caption", "components": [ { "type": "Text", "text": "00:59" } ] },
        { "name": "Go", "components": [ { "type": "Button",
            "onClick": [ { "target": "/Logic", "component": "Holder", "op": "Ping" },
                         { "target": "/Canvas/Panel", "component": "GameObject", "op": "SetActive", "arg": true } ] } ] } ] }
  ]
})";

// The offset on z and the tag on the child are what the test looks for after instantiating it.
constexpr const char* kLevel = R"({ "name": "Level", "position": [0, 0, 5],
  "children": [ { "name": "Zone", "tag": "PickPatient" } ] })";

// Returns the first Holder the visit meets, or null when there is none. The callback asks for the
// visit to end once one is found, and the test on found keeps that first one in any case.
Holder* find_holder(engine::Engine& e) {
  Holder* found = nullptr;
  e.world().visit([&](platform::GameObject& o) {
    if (!found) found = o.get_component<Holder>();
    return !found;
  });
  return found;
}

// The Good scene (with its level template) loaded, and an empty Next scene to go to.
class LoadedScene : public testing::Test {
 protected:
  // Writes the files in its constructor, so that they are on disk before the engine declared after
  // it is built.
  struct Files {
    Files() {
      assets.write("scenes/Good.json", kGood);
      assets.write("prefabs/level.json", kLevel);
      assets.write("scenes/Next.json", R"({ "objects": [ { "name": "Next" } ] })");
    }
    test::TempAssets assets;
  };
  // A failed assertion in SetUp keeps the test body from running, so the tests can count on Good
  // being loaded.
  void SetUp() override { ASSERT_TRUE(e.scenes().load_now("Good")) << e.scenes().last_error(); }

  // Must stay above the engine: members are built in this order and destroyed in reverse, so the
  // folder is there for the engine's whole life.
  Files files;
  engine::Engine e{{files.assets.root()}};
};

TEST_F(LoadedScene, fields_and_references_resolve_to_the_scene_objects) {
  Holder* h = find_holder(e);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->ratio, 0.5f);
  EXPECT_EQ(h->label, "hi");
  EXPECT_EQ(h->limits, (std::vector<int>{60, 90}));
  ASSERT_NE(h->panel, nullptr);
  EXPECT_EQ(platform::object_path(*h->panel), "/Canvas/Panel");
  // Panel is inactive in the file, and the reference was still resolved.
  EXPECT_FALSE(h->panel->active_in_hierarchy());
  ASSERT_NE(h->caption, nullptr);
  EXPECT_EQ(h->caption->text, "00:59");
  ASSERT_EQ(h->items.size(), 2u);
  ASSERT_NE(h->level, nullptr);

  platform::GameObject* level = platform::instantiate(*h->level);
  ASSERT_NE(level, nullptr);
  // The z of 5 comes from the template's own position, since no parent or position was passed.
  EXPECT_FLOAT_EQ(level->transform().position().z, 5.0f);
  // Compares addresses, so the tagged object has to be the child of the copy just made.
  EXPECT_EQ(platform::find_with_tag("PickPatient"), &level->transform().child(0)->game_object());
}

TEST_F(LoadedScene, button_listeners_call_the_bound_operation) {
  // Roots keep the order of the file: index 0 is Logic and index 1 is Canvas, which holds the
  // button. Adding a root before Canvas in kGood would break this line.
  auto* go = e.world().scenes().front()->roots[1]->transform().find("Go");
  ASSERT_NE(go, nullptr);
  // One press runs both listeners: Ping takes pings from 0 to 1, and SetActive with true turns on
  // the Panel that started inactive.
  go->game_object().get_component<platform::Button>()->invoke_press();
  EXPECT_EQ(find_holder(e)->pings, 1);
  EXPECT_TRUE(find_holder(e)->panel->active_in_hierarchy());
}

// One scene file that has to be refused. The message is searched for inside the error, so a row
// may give just the part that matters to it.
struct BadCase {
  const char* what;
  const char* scene;
  const char* message;  // the error names the file, the object path and the field
  const char* prefab = nullptr;  // written to prefabs/t.json when given
};

// Objects nested 300 levels deep, each the only child of the one above.
const char* deeply_nested_scene() {
  // A BadCase keeps a bare pointer, so the text has to outlive this call; the static string is
  // built once and stays until the program ends. 300 levels go well past the limit of 256 named in
  // the expected message.
  static const std::string scene = [] {
    std::string text = R"({ "objects": [ )";
    for (int i = 0; i < 300; ++i) text += R"({ "name": "N", "children": [ )";
    // Each piece closes one children list and its object, so the count has to match the loop
    // above; otherwise the case would fail as malformed JSON and not for its depth.
    for (int i = 0; i < 300; ++i) text += "] } ";
    return text + "] }";
  }();
  return scene.c_str();
}

class BadScene : public testing::TestWithParam<BadCase> {};

TEST_P(BadScene, is_refused_with_one_clear_message_and_nothing_left_behind) {
  test::TempAssets assets;
  assets.write("scenes/Bad.json", GetParam().scene);
  if (GetParam().prefab) assets.write("prefabs/t.json", GetParam().prefab);
  engine::Engine e({assets.root()});
  // Created after the engine and just before the load, so the single line expected below is about
  // the load.
  test::LogCapture log;
  EXPECT_FALSE(e.scenes().load_now("Bad"));
  EXPECT_NE(e.scenes().last_error().find(GetParam().message), std::string::npos) << e.scenes().last_error();
  EXPECT_EQ(log.lines.size(), 1u);
  // The world had no scene before, so a count of zero means that objects built before the error
  // was found are gone too.
  EXPECT_EQ(e.world().object_count(), 0u);
  // Nothing is checked afterwards; the frame just has to run through with the failed load behind
  // it.
  e.run_frame(1.0f / 60);  // and the engine goes on
}

// Messages go from the file to the object path, the component and field, then the list index:
// limits [1, "x"] fails at "[1]", the second element. The number cases each pass one limit and
// break the next. 1e999 is too big for a double, so the parser already refuses it; 1e300 fits a
// double but not the float ratio; 18446744073709551615 is the largest unsigned 64-bit value and
// 1e20 is whole, but neither fits an int. Rows with a fourth string supply the template that the
// scene places.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScene,
    testing::Values(
        BadCase{"malformed JSON", R"({ "objects": [ { "name": "A", } ] })", "scenes/Bad.json: malformed JSON"},
        BadCase{"unknown component", R"({ "objects": [ { "name": "A", "children": [ { "name": "B",
                 "components": [ { "type": "Nope" } ] } ] } ] })",
                "scenes/Bad.json: /A/B: unknown component \"Nope\""},
        BadCase{"unknown field", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "cuont": 1 } ] } ] })",
                "scenes/Bad.json: /A: Holder.cuont: unknown field"},
        BadCase{"wrong type", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "count": "3" } ] } ] })",
                "scenes/Bad.json: /A: Holder.count: expected an integer"},
        BadCase{"fraction in an int", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "count": 2.5 } ] } ] })",
                "/A: Holder.count: expected an integer"},
        BadCase{"wrong list element", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "limits": [1, "x"] } ] } ] })",
                "/A: Holder.limits: [1]: expected an integer"},
        BadCase{"dangling object", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "panel": "/Nowhere" } ] } ] })",
                "/A: Holder.panel: no object at \"/Nowhere\""},
        BadCase{"object without the component", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "caption": "/A" } ] } ] })",
                "/A: Holder.caption: object /A has no Text"},
        BadCase{"missing template", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "level": "prefabs/none.json" } ] } ] })",
                "/A: Holder.level: no such asset: \"prefabs/none.json\""},
        BadCase{"template outside assets", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "level": "../x.json" } ] } ] })",
                "asset path leaves assets/"},
        BadCase{"listener to an unknown operation", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder" },
                 { "type": "Button", "onClick": [ { "target": "/A", "component": "Holder", "op": "Pong" } ] } ] } ] })",
                "/A: Button.onClick: [0]: listener: Holder has no operation \"Pong\""},
        BadCase{"unknown object key", R"({ "objects": [ { "name": "A", "postion": [0, 0, 0] } ] })",
                "unknown object key \"postion\""},
        BadCase{"object without a name", R"({ "objects": [ { "tag": "X" } ] })", "every object needs a \"name\""},
        BadCase{"empty object name", R"({ "objects": [ { "name": "" } ] })", "object name \"\": a name is not empty"},
        BadCase{"slash in an object name", R"({ "objects": [ { "name": "A", "children": [ { "name": "B/C" } ] } ] })",
                "scenes/Bad.json: /A: object name \"B/C\""},
        BadCase{"number beyond a double", R"({ "objects": [ { "name": "A", "position": [1e999, 0, 0] } ] })",
                "scenes/Bad.json: malformed JSON"},
        BadCase{"layer beyond an int", R"({ "objects": [ { "name": "A", "layer": 99999999999 } ] })",
                "/A: layer: integer out of range"},
        BadCase{"nesting too deep", deeply_nested_scene(), "objects nested more than 256 levels deep"},
        BadCase{"whole float beyond an int", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "count": 1e20 } ] } ] })",
                "/A: Holder.count: integer out of range"},
        BadCase{"unsigned beyond an int", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "count": 18446744073709551615 } ] } ] })",
                "/A: Holder.count: integer out of range"},
        BadCase{"number beyond a float", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder", "ratio": 1e300 } ] } ] })",
                "/A: Holder.ratio: number out of range"},
        BadCase{"listener argument of the wrong type", R"({ "objects": [ { "name": "A", "components": [ { "type": "Holder" },
                 { "type": "Button", "onClick": [ { "target": "/A", "component": "Holder", "op": "Add", "arg": "two" } ] } ] } ] })",
                "/A: Button.onClick: [0]: listener: Holder.Add arg: expected an integer"},
        BadCase{"template referring outside itself", R"({ "objects": [ { "name": "Canvas" }, { "name": "T", "prefab": "prefabs/t.json" } ] })",
                "scenes/Bad.json: /T: Holder.panel: no object at \"/Canvas\" (in prefabs/t.json)",
                R"({ "name": "T", "components": [ { "type": "Holder", "panel": "/Canvas" } ] })"},
        BadCase{"template placing itself", R"({ "objects": [ { "name": "T", "prefab": "prefabs/t.json" } ] })",
                "scenes/Bad.json: /T/Again: template \"prefabs/t.json\" places itself",
                R"({ "name": "T", "children": [ { "name": "Again", "prefab": "prefabs/t.json" } ] })"},
        BadCase{"bad field in a placed template", R"({ "objects": [ { "name": "Outer", "children": [ { "name": "T", "prefab": "prefabs/t.json" } ] } ] })",
                "scenes/Bad.json: /Outer/T/Inner: Holder.count: expected an integer, got string \"3\" (in prefabs/t.json)",
                R"({ "name": "T", "children": [ { "name": "Inner", "components": [ { "type": "Holder", "count": "3" } ] } ] })"}),
    [](const testing::TestParamInfo<BadCase>& param_info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them to
      // be unique. Spaces are the one thing replaced here, so a description with a comma or a dash
      // would not do, nor would two equal ones.
      std::string name = param_info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(LoadedScene, a_missing_scene_leaves_the_current_one_running) {
  test::LogCapture log;
  platform::load_scene("Missing");
  // The request is given a frame to be carried out before the active scene is checked.
  e.run_frame(1.0f / 60);
  EXPECT_EQ(e.scenes().active_name(), "Good");
  EXPECT_NE(find_holder(e), nullptr);
  EXPECT_FALSE(e.scenes().load_now("../etc/passwd"));
}

}  // namespace

namespace {

// The scene events as the headless runner traces them.
struct SceneEvents final : engine::EngineObserver {
  void on_scene_loaded(const std::string& name) override { events.push_back("loaded " + name); }
  void on_scene_activated(const std::string& name) override { events.push_back("activated " + name); }
  // Both kinds of event go into one list, so a comparison also checks their order across kinds.
  std::vector<std::string> events;
};

TEST_F(LoadedScene, background_load_holds_at_ninety_percent_until_activation_is_allowed) {
  SceneEvents observed;
  // Set after the fixture has loaded Good, so the list holds nothing about that scene.
  e.set_observer(&observed);
  // The false holds back activation: the scene may load but not take over until it is allowed to.
  auto load = platform::load_scene_async("Next", false);
  // Below any possible progress, so that the first comparison in the loop holds.
  float last = -1;
  // Five seconds of frames, far more than this small scene needs. In each one the progress may
  // neither go back nor pass 0.9.
  for (int i = 0; i < 300; ++i) {
    e.run_frame(1.0f / 60);
    EXPECT_GE(load->progress(), last);
    EXPECT_LE(load->progress(), 0.9f);
    last = load->progress();
  }
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->is_done());
  EXPECT_EQ(e.scenes().active_name(), "Good");
  // Permission alone switches nothing here; the test runs one more frame, and in that frame the
  // load finishes and Next becomes active.
  load->set_allow_scene_activation(true);
  e.run_frame(1.0f / 60);
  EXPECT_TRUE(load->is_done());
  EXPECT_EQ(e.scenes().active_name(), "Next");
  // The Holder belonged to Good and went away with it.
  EXPECT_EQ(find_holder(e), nullptr);
  // Loaded once, when it reached 90 %; entering it only activates it.
  EXPECT_EQ(observed.events, (std::vector<std::string>{"loaded Next", "activated Next"}));
  // The observer is a local of this test while the engine belongs to the fixture and is destroyed
  // later, so the engine must not keep the pointer.
  e.set_observer(nullptr);
}

TEST_F(LoadedScene, kept_objects_survive_a_scene_change) {
  Holder* h = find_holder(e);
  // Marks the Logic object, a root, before the change is requested.
  platform::dont_destroy_on_load(&h->game_object());
  platform::load_scene("Next");
  e.run_frame(1.0f / 60);
  EXPECT_EQ(e.scenes().active_name(), "Next");
  // Next has no Holder of its own, and the same address shows that the object was carried over,
  // not built again.
  EXPECT_EQ(find_holder(e), h);
  EXPECT_TRUE(h->game_object().active_in_hierarchy());
}

}  // namespace

namespace {

TEST_F(LoadedScene, a_held_load_that_is_unloaded_ends_without_switching) {
  auto load = platform::load_scene_async("Next", false);
  // Gives the load time to reach the point where it waits for permission.
  for (int i = 0; i < 5; ++i) e.run_frame(1.0f / 60);
  platform::unload_scene_async("Next");
  // Checked with no frame in between: unloading ends the operation at once, so code waiting for it
  // does not wait forever.
  EXPECT_TRUE(load->is_done());
  // Permission that comes too late must not bring the load back, and the frames that follow would
  // show it if it did.
  load->set_allow_scene_activation(true);
  for (int i = 0; i < 5; ++i) e.run_frame(1.0f / 60);
  EXPECT_EQ(e.scenes().active_name(), "Good");
}

}  // namespace

namespace {

// A template whose component refers to a child of its own root.
constexpr const char* kPanelTemplate = R"({ "name": "Hub", "components": [ { "type": "Holder", "panel": "/Hub/Panel" } ],
  "children": [ { "name": "Panel" } ] })";

// A scene that places the Hub template, or overrides part of it, with the paths its references
// should end up at.
struct Placement {
  const char* what;
  const char* scene;
  std::vector<std::string> expected;  // for each Holder in scene order: the path of its panel
};

class TemplatePlacement : public testing::TestWithParam<Placement> {};

TEST_P(TemplatePlacement, paths_inside_a_placed_template_start_at_its_root) {
  test::TempAssets assets;
  assets.write("scenes/S.json", GetParam().scene);
  assets.write("prefabs/hub.json", kPanelTemplate);
  engine::Engine e({assets.root()});
  ASSERT_TRUE(e.scenes().load_now("S")) << e.scenes().last_error();
  std::vector<std::string> panels;
  e.world().visit([&](platform::GameObject& o) {
    // A reference left null is recorded as "none", so it shows up in the comparison below instead
    // of crashing the test.
    if (Holder* h = o.get_component<Holder>()) panels.push_back(h->panel ? platform::object_path(*h->panel) : "none");
    // Goes on through the whole world, unlike find_holder, which stops at the first match.
    return true;
  });
  EXPECT_EQ(panels, GetParam().expected);
}

// The template always says "/Hub/Panel", where the first part means its own root under whatever
// name and parent it is placed. Placed as Hub2 it gives "/Hub2/Panel", and placed under Canvas it
// gives "/Canvas/Hub/Panel". In the last row the path comes from the placing entry, so it is
// looked up from the top of the scene and finds the Panel under Other.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplatePlacement,
    testing::Values(
        Placement{"at_the_root", R"({ "objects": [ { "name": "Hub", "prefab": "prefabs/hub.json" } ] })",
                  {"/Hub/Panel"}},
        Placement{"renamed", R"({ "objects": [ { "name": "Hub2", "prefab": "prefabs/hub.json" } ] })",
                  {"/Hub2/Panel"}},
        Placement{"as_a_child", R"({ "objects": [ { "name": "Canvas", "children": [
                    { "name": "Hub", "prefab": "prefabs/hub.json" } ] } ] })",
                  {"/Canvas/Hub/Panel"}},
        // What the placing entry sets itself is the scene's data, with the scene's paths.
        Placement{"with_components_of_the_scene", R"({ "objects": [ { "name": "Other", "children": [ { "name": "Panel" } ] },
                    { "name": "Hub", "prefab": "prefabs/hub.json",
                      "components": [ { "type": "Holder", "panel": "/Other/Panel" } ] } ] })",
                  {"/Other/Panel"}}),
    [](const testing::TestParamInfo<Placement>& param_info) { return std::string(param_info.param.what); });

// Both copies are roots called Hub, so a lookup by path in the whole scene could not tell their
// panels apart.
TEST(SceneLoading, two_placed_copies_of_a_template_each_refer_to_their_own_objects) {
  test::TempAssets assets;
  assets.write("scenes/S.json", R"({ "objects": [ { "name": "Hub", "prefab": "prefabs/hub.json" },
    { "name": "Hub", "prefab": "prefabs/hub.json" } ] })");
  assets.write("prefabs/hub.json", kPanelTemplate);
  engine::Engine e({assets.root()});
  ASSERT_TRUE(e.scenes().load_now("S")) << e.scenes().last_error();
  const auto& roots = e.world().scenes().front()->roots;
  // Without this check an empty list would pass, because the loop would compare nothing.
  ASSERT_EQ(roots.size(), 2u);
  for (platform::GameObject* root : roots) {
    Holder* h = root->get_component<Holder>();
    ASSERT_NE(h, nullptr);
    // Compares addresses, as both panels have the same path "/Hub/Panel".
    EXPECT_EQ(h->panel, &root->transform().child(0)->game_object());
  }
}

}  // namespace
