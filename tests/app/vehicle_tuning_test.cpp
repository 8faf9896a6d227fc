// The eight ambulances drive as the garage describes them: top speed and brakes as on their stat text,
// and each one down the list accelerates and grips at least as well as the one before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The tuning numbers in the gameplay scene are checked against the stat text in the garage menu,
// with both scene files read as plain JSON and no engine running. The test takes lists of object
// paths from two components, resolves each path with find and picks parts with component. These
// helpers return pointers into the loaded documents, so the documents must outlive them.
json load(const char* scene) {
  std::ifstream in(std::filesystem::path(AMB_SOURCE_DIR) / "assets/scenes" / scene);
  return json::parse(in);
}

// The object at a path like "/Vehicles/Ambulance1" in a scene file.
const json* find(const json& scene, const std::string& path) {
  // Stands in for a missing "children" list, so a path that goes on below a leaf finds nothing and
  // gives null.
  const json empty = json::array();
  const json* list = &scene["objects"];
  const json* found = nullptr;
  std::size_t at = 1;
  while (at < path.size()) {
    const std::size_t end = path.find('/', at);
    const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    found = nullptr;
    for (const json& o : *list)
      if (o.value("name", "") == name) found = &o;
    if (!found) return nullptr;
    if (end == std::string::npos) break;
    list = found->contains("children") ? &(*found)["children"] : &empty;
    at = end + 1;
  }
  return found;
}

const json* component(const json& object, const char* type) {
  if (!object.contains("components")) return nullptr;
  for (const json& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

const json* first_component(const json& scene, const char* type) {
  // The last object pushed is taken first, so if several objects carry the type, the result is not
  // the first in file order.
  std::vector<const json*> stack;
  for (const json& o : scene["objects"]) stack.push_back(&o);
  while (!stack.empty()) {
    const json* o = stack.back();
    stack.pop_back();
    if (const json* c = component(*o, type)) return c;
    if (o->contains("children"))
      for (const json& child : (*o)["children"]) stack.push_back(&child);
  }
  return nullptr;
}

TEST(VehicleTuning, matches_the_garage_stats) {
  const json gameplay = load("GamePlay.json");
  const json menu = load("MainMenu.json");
  const json* handler = first_component(gameplay, "LevelHandler");
  const json* garage = first_component(menu, "Menu_Manager");
  ASSERT_TRUE(handler && garage);
  const json& vehicles = (*handler)["Vehicles"];
  const json& panels = (*garage)["InfoPanel"];
  ASSERT_EQ(vehicles.size(), 8u);
  ASSERT_EQ(panels.size(), vehicles.size());
  const std::regex stats(R"(SPEED (\d+)\s+BRAKES (\d+))");
  float last_accel = 0, last_grip = 0;
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    SCOPED_TRACE(vehicles[i].get<std::string>());
    const json* car = find(gameplay, vehicles[i].get<std::string>());
    const json* panel = find(menu, panels[i].get<std::string>());
    ASSERT_TRUE(car && panel);
    const json* vehicle = component(*car, "Vehicle");
    const json* body = component(*car, "Rigidbody");
    const json* text = component(*panel, "Text");
    ASSERT_TRUE(vehicle && body && text);
    std::smatch m;
    // The match results point into this string, so it must be a named variable that lives as long
    // as they are used.
    const std::string shown = text->value("text", "");
    ASSERT_TRUE(std::regex_search(shown, m, stats)) << shown;
    // Speeds are stored in metres per second and shown in km/h: 25 gives 90. The margin of 0.5
    // allows for a shown figure rounded to a whole number.
    EXPECT_NEAR((*vehicle)["max_speed"].get<float>() * 3.6f, std::stof(m[1]), 0.5f);
    EXPECT_EQ((*vehicle)["brake_force"].get<float>(), 20.0f * std::stof(m[2]));
    const float accel = (*vehicle)["engine_force"].get<float>() / (*body)["mass"].get<float>();
    const float grip = (*vehicle)["grip"].get<float>();
    // The comparison is strict, so two equal neighbours fail, and the starting 0 makes the first
    // vehicle's value positive.
    EXPECT_GT(accel, last_accel);
    EXPECT_GT(grip, last_grip);
    last_accel = accel;
    last_grip = grip;
  }
}

}  // namespace
