// Where explicit renders go besides the record: the window's GL side takes each camera render,
// cube face, copy and quad the moment the game asks for it, with the scene, cameras and materials
// exactly as they are then, and draws it before its own passes. Headless runs have no sink and only
// record.
#pragma once

#include "engine/render_model/render_recorder.h"

namespace engine {

class RenderSink {
 public:
  virtual ~RenderSink() = default;
  /// The camera draws what it sees into its target texture (before its post-render hooks).
  virtual void camera_render(const platform::Camera& camera) = 0;
  /// The camera draws into one face of a cube render texture (before its post-render hooks).
  virtual void cube_face(const platform::Camera& camera, platform::RenderTexture& cube, int face) = 0;
  /// Copies source into target through a material pass (target null: the screen).
  virtual void blit(const platform::TextureRef& source, platform::RenderTexture* target,
                    const platform::Material* material, int pass) = 0;
  /// One full-target quad into the target of the camera being rendered.
  virtual void quad(const platform::Material& material, int pass, float inset) = 0;
};

/// The process's sink (the window's renderer), or null.
RenderSink* render_sink();
void set_render_sink(RenderSink* sink);

/// What the drawing device can do; every recorder made afterwards starts from it.
void set_device_defaults(const RenderDeviceCaps& caps);
const RenderDeviceCaps& device_defaults();

}  // namespace engine
