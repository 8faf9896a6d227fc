// The scene's navigation mesh on Recast/Detour: built from the enabled navigation sources when a
// query finds them changed, then queried for straight paths without allocating.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/navigation.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

struct NavBuildSettings {
  float cell_size = 0.5f;
  float cell_height = 0.2f;
  float agent_radius = 1.0f;
  float agent_height = 2.5f;
  float agent_climb = 0.9f;
  float max_slope_deg = 40.0f;
  /// Half extents of the box searched for the nearest polygon under a point.
  platform::Vec3 search_extents{2.0f, 4.0f, 2.0f};
};

class Navigation {
 public:
  static constexpr int kMaxPathPolys = 1024;
  // Long city routes expand many nodes; Detour's small default pool cuts them short.
  static constexpr int kQueryNodes = 8192;

  explicit Navigation(NavBuildSettings settings = {});
  ~Navigation();
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  /// Where built meshes are kept, by a hash of their geometry and settings, so the same level loads its
  /// mesh instead of building it again (empty: always build).
  void set_cache_folder(std::filesystem::path folder) { cache_folder_ = std::move(folder); }
  /// Meshes built (not loaded from the cache folder) by this navigation.
  int builds() const { return builds_; }

  void add_source(platform::NavMeshSource* source);
  void remove_source(platform::NavMeshSource* source);

  /// Builds the mesh now if the sources changed since the last build.
  void ensure_built();
  /// Forgets the mesh, so the next query builds it again (as a changed level would).
  void invalidate() { dirty_ = true; }
  /// Grows with every build, so agents know their path is stale.
  std::uint64_t revision() const { return revision_; }
  /// True when the last build made a mesh.
  bool has_mesh() const { return query_ != nullptr; }
  /// Polygons of the mesh (0 without one).
  int polygon_count() const { return polygons_; }

  /// The straight path from start to end into out; the number of corners, 0 when there is none.
  std::size_t find_path(platform::Vec3 start, platform::Vec3 end, std::span<platform::Vec3> out);
  /// True when a mesh polygon lies within the search extents of p.
  bool on_mesh(platform::Vec3 p);

 private:
  void build();
  void clear();
  bool load_cached(std::uint64_t key);
  void save_cached(std::uint64_t key, const unsigned char* data, int size, int polygons) const;
  const char* adopt(unsigned char* data, int size, int polygons);
  bool nearest_to_goal(const float point[3], std::uint32_t& ref, float nearest[3]);

  NavBuildSettings settings_;
  std::vector<platform::NavMeshSource*> sources_;
  bool dirty_ = true;
  std::uint64_t revision_ = 1;
  int polygons_ = 0;
  int builds_ = 0;
  std::filesystem::path cache_folder_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  // A destination is looked up every frame an agent asks for its path or is given the same goal again:
  // the polygon nearest the last goal is kept until the point or the mesh changes.
  struct GoalMemo {
    bool valid = false;
    bool found = false;
    float point[3] = {};
    std::uint32_t ref = 0;
    float nearest[3] = {};
  } goal_memo_;
  std::vector<std::uint32_t> path_;  // dtPolyRef, reserved once
  std::vector<float> straight_;
};

/// The running engine's navigation.
Navigation& navigation();

}  // namespace engine
