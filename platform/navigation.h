// Path finding on the navigation mesh of the scene's walkable geometry.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/reflect.h"

namespace platform {

/// Marks an object's box (its box collider, or its unit box scaled by the transform) as navigation
/// geometry: walkable (roads, ramps, rooftops) or an obstacle cut out of it (buildings, walls).
class NavMeshSource : public Component {
  AMB_COMPONENT(NavMeshSource)
 public:
  bool walkable = true;

  void on_enable() override;
  void on_disable() override;
};

/// An agent on the navigation mesh. Its position is set from outside (it never moves itself); it
/// finds the path to its destination and reports the path's corner points.
class NavMeshAgent : public Component {
  AMB_COMPONENT(NavMeshAgent)
 public:
  static constexpr std::size_t kMaxCorners = 128;

  /// Places the agent's simulated position.
  void set_next_position(Vec3 position);
  Vec3 next_position() const { return position_; }
  /// Sets where the path leads; false when there is no navigation mesh near it.
  bool set_destination(Vec3 destination);
  Vec3 destination() const { return destination_; }
  /// Forgets the destination and the path.
  void reset_path();

  /// True when a path leads from the agent's position towards the destination.
  bool has_path();
  /// The path's corners, from the agent's position to the destination (empty without a path).
  std::span<const Vec3> corners();

 private:
  void refresh();

  Vec3 position_, destination_;
  bool has_destination_ = false;
  bool dirty_ = true;
  bool has_path_ = false;
  std::uint64_t mesh_revision_ = 0;
  std::size_t corner_count_ = 0;
  std::array<Vec3, kMaxCorners> corners_{};
};

}  // namespace platform
