// The engine's access to the private state of objects and components.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace engine {

// Gives engine code direct references to the private fields of objects, transforms, components and
// colliders. Writing through them changes only the field: no hook runs and no other state is
// adjusted, so the caller must keep related fields in agreement.
struct ObjectAccess {
  // Sets one side of the link only; the matching children list has to be changed separately.
  static platform::Transform*& parent(platform::Transform& t) { return t.parent_; }
  static std::vector<platform::Transform*>& children(platform::Transform& t) { return t.children_; }
  static void set_local(platform::Transform& t, platform::Vec3 p, platform::Quat q, platform::Vec3 s) {
    t.local_position_ = p;
    t.local_rotation_ = q;
    t.local_scale_ = s;
  }

  static bool& active_self(platform::GameObject& o) { return o.active_self_; }
  static bool& active_in_hierarchy(platform::GameObject& o) { return o.active_in_hierarchy_; }
  static bool& destroyed(platform::GameObject& o) { return o.destroyed_; }
  static bool& destroy_pending(platform::GameObject& o) { return o.destroy_pending_; }
  static void*& scene(platform::GameObject& o) { return o.scene_; }
  static std::vector<std::unique_ptr<platform::Component>>& components(platform::GameObject& o) {
    return o.components_;
  }

  static platform::GameObject*& object(platform::Component& c) { return c.object_; }
  static bool& enabled(platform::Component& c) { return c.enabled_; }
  static bool& awoken(platform::Component& c) { return c.awoken_; }
  // The frame loop tests this before each per-frame hook, so a component whose flag is unset is
  // skipped.
  static bool& started(platform::Component& c) { return c.started_; }
  static bool& enabled_called(platform::Component& c) { return c.enabled_called_; }
  static bool& destroyed(platform::Component& c) { return c.destroyed_; }

  // Physics writes this when it adds or removes a box, and compares it to recognise outdated
  // contact events.
  static unsigned& collider_id(platform::Collider& c) { return c.id_; }
};

}  // namespace engine
