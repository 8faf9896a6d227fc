// A level's navigation mesh is built once per geometry and settings, kept in the cache folder, and loaded
// by later runs with the very same routes; a damaged or foreign file is built again, never trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/navigation/navigation.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Looks only at the folder itself, not below it, and keeps names that begin with the prefix.
// Directory order is unspecified, so picking one by index makes sense only when a single file is
// expected.
std::vector<fs::path> nav_cached_files(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("navmesh-", 0) == 0) out.push_back(entry.path());
  return out;
}

// Builds one small level in a real engine world. Tests then create separate Navigation objects
// over the same sources; each stands for a run of the game, and the cache folder is what one can
// pass on to the next.
class NavMeshCache : public testing::Test {
 protected:
  NavMeshCache() : engine_(engine::EngineConfig{assets_.path().string()}) {
    scene_ = &engine_.world().add_scene("Test");
    engine_.world().set_active_scene(scene_);
    // A ground with a building in the middle: the route goes around it.
    add_box("Ground", {0, -0.5f, 0}, {60, 1, 60}, true);
    // The building covers -10 to 10 in x and z and rises from 0 to 6, so it blocks the straight
    // line between the corners that route() asks for.
    add_box("Building", {0, 3, 0}, {20, 6, 20}, false);
  }

  // The position is the centre of the box: a ground 1 high at y -0.5 has its top at 0. The
  // collider gives the shape, and the source tells navigation whether it can be walked on.
  void add_box(const char* name, platform::Vec3 at, platform::Vec3 size, bool walkable) {
    platform::GameObject& o = engine_.world().create(name, *scene_, nullptr);
    o.transform().set_position(at);
    auto& box = static_cast<platform::BoxCollider&>(
        engine_.world().add_component(o, std::make_unique<platform::BoxCollider>()));
    box.size = size;
    auto& source = static_cast<platform::NavMeshSource&>(
        engine_.world().add_component(o, std::make_unique<platform::NavMeshSource>()));
    source.walkable = walkable;
    // The world owns the component; this list only points to it, so that later navigations can be
    // given the same sources.
    sources_.push_back(&source);
  }

  // A navigation of its own over the scene's sources, as a new run of the level would have.
  std::unique_ptr<engine::Navigation> navigation(const fs::path& cache) {
    auto nav = std::make_unique<engine::Navigation>();
    // The folder is set before the first query, which is when a mesh is needed and can be looked
    // up there. An empty path means no cache.
    nav->set_cache_folder(cache);
    for (platform::NavMeshSource* s : sources_) nav->add_source(s);
    return nav;
  }

  static std::vector<platform::Vec3> route(engine::Navigation& nav) {
    std::array<platform::Vec3, 32> corners{};
    // find_path fills at most the 32 corners offered and returns how many it used; only those are
    // kept.
    const std::size_t n = nav.find_path({-25, 0, -25}, {25, 0, 25}, corners);
    return {corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(n)};
  }

  // Coordinates must match exactly: a loaded mesh has to give the same route as a built one, not a
  // similar one. The size check comes first so that the loop stays inside both vectors.
  static void expect_same_route(const std::vector<platform::Vec3>& a, const std::vector<platform::Vec3>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].x, b[i].x);
      EXPECT_EQ(a[i].y, b[i].y);
      EXPECT_EQ(a[i].z, b[i].z);
    }
  }

  // Declared ahead of engine_ because members are constructed in this order, and the constructor
  // hands this folder's path to the engine.
  test::TempFolder assets_;
  test::TempFolder cache_;
  engine::Engine engine_;
  engine::SceneRecord* scene_ = nullptr;
  std::vector<platform::NavMeshSource*> sources_;
};

TEST_F(NavMeshCache, a_later_run_loads_the_mesh_and_finds_the_same_routes) {
  auto first = navigation(cache_.path());
  const std::vector<platform::Vec3> built = route(*first);
  // Start and goal alone would be two points; a third shows that the route bends, which makes
  // comparing routes worthwhile.
  ASSERT_GE(built.size(), 3u) << "the building is in the way";
  EXPECT_EQ(first->builds(), 1);
  ASSERT_EQ(nav_cached_files(cache_.path()).size(), 1u);

  auto second = navigation(cache_.path());
  expect_same_route(route(*second), built);
  // No build in this object means that the mesh came from the file the first one left.
  EXPECT_EQ(second->builds(), 0);
  EXPECT_EQ(second->polygon_count(), first->polygon_count());

  // Without a cache folder the mesh has to be built again, which checks the loaded routes against
  // a second, independent build.
  auto uncached = navigation({});
  expect_same_route(route(*uncached), built);
  EXPECT_EQ(uncached->builds(), 1);
}

TEST_F(NavMeshCache, damaged_files_are_built_again_and_replaced) {
  const std::vector<platform::Vec3> built = route(*navigation(cache_.path()));
  const fs::path file = nav_cached_files(cache_.path()).at(0);
  std::vector<char> good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The damage below needs this length: it cuts at 40 bytes, changes byte 9 and changes the byte
  // 20 from the end.
  ASSERT_GT(good.size(), 64u);
  struct Case {
    const char* name;
    std::vector<char> bytes;
  };
  std::vector<char> flipped = good, wrong_key = good, bad_magic = good, longer = good;
  // Flips one bit and leaves the length alone, so the size cannot give the damage away.
  flipped[good.size() - 20] = static_cast<char>(flipped[good.size() - 20] ^ 0x40);
  wrong_key[9] = static_cast<char>(wrong_key[9] ^ 1);
  bad_magic[0] = 'X';
  longer.push_back(0);
  const Case cases[] = {{"a flipped byte", flipped},
                        {"cut short", std::vector<char>(good.begin(), good.begin() + 40)},
                        {"empty", {}},
                        {"another key", wrong_key},
                        {"not a mesh file", bad_magic},
                        {"trailing bytes", longer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block closes the stream, so the damaged bytes are on disk before navigation
      // reads them.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    auto nav = navigation(cache_.path());
    expect_same_route(route(*nav), built);
    // One build shows that the damaged file was turned down. The file must then equal the first
    // one byte for byte, which also requires that building the same level twice gives the same
    // bytes.
    EXPECT_EQ(nav->builds(), 1);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), good);
  }
}

TEST_F(NavMeshCache, other_geometry_or_settings_build_their_own_mesh) {
  auto running = navigation(cache_.path());
  const std::vector<platform::Vec3> before = route(*running);
  // A wall across the way: the same goal asked again must be looked up on the new mesh.
  add_box("Wall", {10, 1, 10}, {40, 2, 2}, false);
  // add_box only records the new source for later navigations; one that is already running has to
  // be told.
  running->add_source(sources_.back());
  const std::vector<platform::Vec3> after = route(*running);
  EXPECT_EQ(running->builds(), 2);
  // The sizes are compared first, so std::equal never runs past the shorter route. Height is left
  // out: the route must change on the ground plan.
  EXPECT_FALSE(after.size() == before.size() &&
               std::equal(after.begin(), after.end(), before.begin(),
                          [](platform::Vec3 a, platform::Vec3 b) { return a.x == b.x && a.z == b.z; }));
  // The updated route must match that of a navigation that knew the wall from the start, so
  // nothing of the old mesh lingers.
  auto uncached = navigation({});
  expect_same_route(route(*uncached), after);
  EXPECT_EQ(navigation(cache_.path())->builds(), 0);

  engine::NavBuildSettings finer;
  finer.cell_size = 0.4f;
  engine::Navigation other(finer);
  other.set_cache_folder(cache_.path());
  for (platform::NavMeshSource* s : sources_) other.add_source(s);
  // Asked only for its effect: the query makes the mesh for the finer cells, and the route itself
  // is not needed.
  route(other);
  EXPECT_EQ(other.builds(), 1);
  EXPECT_EQ(nav_cached_files(cache_.path()).size(), 3u);  // the first level, with the wall, finer
  EXPECT_EQ(navigation(cache_.path())->builds(), 0);
}

}  // namespace
