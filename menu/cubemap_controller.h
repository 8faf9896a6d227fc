// Real-time reflections of the garage: a few cube faces per frame rendered around the object,
// encoded and blurred into three cube textures that every material may read.
#pragma once

#include <memory>

#include "platform/material.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace menu {

class CubemapFace;

/// Faces rendered per frame.
enum class RefreshRate { Slow = 1, Medium = 2, Fast = 4, VeryFast = 6 };
/// The engine's colour space: chooses the encoding pass (linear uses pass 1).
enum class ColorSpace { Uninitialized = -1, Gamma = 0, Linear = 1 };

/// A cube face's scene-camera rotation (pitch, yaw, roll); (0, 0, 0) for a face outside 0..5.
platform::Vec3 cube_face_euler(int face);
/// The projection cube's local scale for a face (stretched along the face's axis).
platform::Vec3 cube_face_scale(int face);

/// Publishes "_Cube" (plain), "_CubeHDR" (encoded) and "_CubeBlurHDR" (encoded, blurred) while
/// enabled, `blankCubemap` under all three while disabled.
class CubemapController : public platform::Component {
  AMB_COMPONENT(CubemapController)
 public:
  bool stopUpdate = false;
  int cubemapSize = 256;
  RefreshRate refreshRate = RefreshRate::Medium;
  float farClip = 100.0f;
  float nearClip = 0.1f;
  int renderingPath = 1;
  ColorSpace colorSpace = ColorSpace::Gamma;
  int cullingMask = -1;
  bool shadowed = false;
  platform::TextureRef blankCubemap;
  std::shared_ptr<const platform::Shader> antialiasingShader;
  std::shared_ptr<const platform::Shader> encodeShader, cubeShader, quadShader;
  std::shared_ptr<const platform::Shader> blurShader, shadowShader;

  // Made when enabled, released when disabled.
  std::shared_ptr<platform::Material> encodeMat, cubeMat, quadMat, blurMat, shadowMat, aaMat;
  std::shared_ptr<platform::RenderTexture> rtHdr, rtEncode, rtBlurHdr, rtBlurEncode;
  std::shared_ptr<platform::RenderTexture> cubemapLdr, cubemap, cubemapBlur;
  platform::Camera* cubemapCamera = nullptr;
  platform::Camera* cubemapCameraEncode = nullptr;
  CubemapFace* cubemapFace = nullptr;

  int faceToRender = 1;
  int encodeMatPass = 0;

  void on_enable() override;
  void update() override;
  void on_disable() override;

  /// Renders one face into the three cubes (allocates nothing).
  void render_face(int face);

 private:
  /// The first failed device check's message, or null when the device can do it all.
  const char* failed_check() const;
  void publish(const platform::TextureRef& cube, const platform::TextureRef& hdr, const platform::TextureRef& blur);
};

}  // namespace menu
