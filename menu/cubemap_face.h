// The encoding camera's companion: the projection cube it looks at, and the full-screen quad it
// draws after rendering while the controller asks for one.
#pragma once

#include <memory>

#include "platform/material.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace menu {

/// The eight corners and 36 indices of the projection cube, in the order the renderer expects.
std::shared_ptr<platform::Mesh> make_projection_cube_mesh();

class CubemapFace : public platform::Component, public platform::PostRenderHook {
  AMB_COMPONENT(CubemapFace)
 public:
  std::shared_ptr<platform::Material> matCube;
  std::shared_ptr<platform::Material> matQuad;
  bool renderQuad = false;
  bool renderBlurQuad = false;
  platform::Transform* cube = nullptr;
  float offset = 0;

  /// The next number for an object made at run time, so names stay unique ("cubemap_7"); counts
  /// from 1 again when the game starts again.
  static int next_instance_number();
  static int instances_made;

  /// Builds the projection cube 2.207 in front of this camera, on its layer, drawn with `matCube`.
  void Create();
  /// Draws the quad (pass 1 inset by `offset` for the blurred face, else pass 0 uninset).
  void on_post_render(platform::Camera& camera) override;
};

}  // namespace menu
