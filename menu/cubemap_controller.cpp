// One face costs a scene render, the copies and four encoding-camera renders; everything they use
// is made when enabled, so a face allocates nothing.
#include "menu/cubemap_controller.h"

#include <string>

#include "menu/cubemap_face.h"
#include "platform/log.h"
#include "platform/object.h"

namespace menu {

using platform::RenderTexture;
using platform::RenderTextureFormat;
using platform::Vec3;

namespace {

// Renders the surroundings into a half-float target one cube face at a time, then uses a second
// camera to copy the picture into three cube textures: plain, encoded, and blurred then encoded.
// on_enable checks the device, makes the resources and publishes the cubes; update renders faces
// in rotation; on_disable publishes the blank texture and frees what was made. The second camera
// shares state with its CubemapFace: render_face raises flags there just before a copy and lowers
// them after it, while _MainTex of quadMat says which target is copied.
constexpr int kBlurSide = 256;
constexpr int kBlurCubeSide = 128;
constexpr float kBlurInset = 0.405f;

std::shared_ptr<RenderTexture> make_target(int side, int depth, RenderTextureFormat format, const char* name) {
  auto t = std::make_shared<RenderTexture>(side, side, depth, format);
  t->name = name;
  t->hide_and_dont_save = true;
  t->create();
  return t;
}

std::shared_ptr<RenderTexture> make_cube(int side, const char* name) {
  auto t = platform::make_cube_render_texture(side, 24, RenderTextureFormat::Default);
  t->name = name;
  t->power_of_two = true;
  t->hide_and_dont_save = true;
  t->create();
  return t;
}

// Accepts null, so on_disable can run after on_enable stopped at a failed check. The texture is
// released explicitly because dropping this reference may not be enough: a camera's target_texture
// can still hold another.
void release(std::shared_ptr<RenderTexture>& t) {
  if (!t) return;
  t->release();
  t.reset();
}

// The number comes from the counter that CubemapFace::Create also uses. The first enable therefore
// makes cubemapCamera_1, cubemapCameraRgbm_2 and cubemap_3.
platform::Camera& make_camera_object(const char* prefix, platform::Transform& parent) {
  platform::GameObject& o = platform::create_object(prefix + std::to_string(CubemapFace::next_instance_number()));
  o.transform().set_parent(&parent, false);
  o.transform().set_local_position({});
  o.transform().set_local_rotation({});
  return o.add_component<platform::Camera>();
}

}  // namespace

Vec3 cube_face_euler(int face) {
  switch (face) {
    case 0: return {0, 90, 0};
    case 1: return {0, 270, 0};
    case 2: return {270, 0, 0};
    case 3: return {90, 0, 0};
    case 4: return {0, 0, 0};
    // Half-turns about x and z combine into a half-turn about y, so this face looks the opposite
    // way to face 4 and stays upright.
    case 5: return {180, 0, 180};
    default: return {0, 0, 0};
  }
}

// Once render_face has turned the projection cube, the stretched axis lies along the encoding
// camera's view: for face 0 the 90-degree yaw brings x onto the depth axis. The side facing the
// camera keeps its size of 1 by 1.
Vec3 cube_face_scale(int face) {
  if (face == 0 || face == 1) return {2, 1, 1};
  if (face == 2 || face == 3) return {1, 2, 1};
  return {1, 1, 2};
}

// The blur, shadow and antialiasing shaders are not checked, since their passes are optional.
const char* CubemapController::failed_check() const {
  if (!cubeShader || !encodeShader || !quadShader) return "Not all shaders";
  if (platform::RenderDevice::shader_level() < 30) return "Not supported Shader Model 3.0";
  if (!platform::RenderDevice::supports_render_textures()) return "Not supported Render Textures";
  if (!platform::RenderDevice::supports_format(RenderTextureFormat::RGBAHalf))
    return "Not supported ARGBHalf(Floating-point) Render Textures";
  return nullptr;
}

// These names are global to all shaders. With two controllers enabled the last to publish wins,
// and disabling either one blanks the cubes of both.
void CubemapController::publish(const platform::TextureRef& cube, const platform::TextureRef& hdr,
                                const platform::TextureRef& blur) {
  platform::Shader::set_global_texture("_Cube", cube);
  platform::Shader::set_global_texture("_CubeHDR", hdr);
  platform::Shader::set_global_texture("_CubeBlurHDR", blur);
}

void CubemapController::on_enable() {
  if (const char* why = failed_check()) {
    platform::log(why);
    set_enabled(false);
    return;
  }
  using platform::Material;
  encodeMat = std::make_shared<Material>(encodeShader);
  cubeMat = std::make_shared<Material>(cubeShader);
  quadMat = std::make_shared<Material>(quadShader);
  // Without a blur or shadow shader there is nothing to copy through: those passes are skipped.
  if (blurShader) blurMat = std::make_shared<Material>(blurShader);
  if (shadowShader) shadowMat = std::make_shared<Material>(shadowShader);
  rtHdr = make_target(cubemapSize, 24, RenderTextureFormat::RGBAHalf, "cubemapHdr");
  rtEncode = make_target(cubemapSize, 24, RenderTextureFormat::RGBA8, "cubemapEncode");
  rtBlurHdr = make_target(kBlurSide, 0, RenderTextureFormat::RGBAHalf, "cubemapBlurHdr");
  rtBlurEncode = make_target(kBlurSide, 24, RenderTextureFormat::RGBA8, "cubemapBlurEncode");

  platform::Camera& scene = make_camera_object("cubemapCamera_", transform());
  scene.field_of_view = 90;
  scene.aspect = 1;
  scene.background = {0, 0, 0, 1};
  scene.allow_hdr = true;
  scene.target_texture = rtHdr;
  // Kept disabled so that it renders when render_face asks, not by itself with the frame.
  scene.set_enabled(false);
  cubemapCamera = &scene;

  platform::Camera& encode = make_camera_object("cubemapCameraRgbm_", transform());
  encode.game_object().set_layer(game_object().layer());
  const int layer = game_object().layer();
  // The encoding camera sees its own layer alone, which is where Create puts the projection cube:
  // layer 5 gives the mask 32. The range test comes first because a shift by a negative count or
  // by 32 is undefined.
  encode.culling_mask = layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
  encode.clear_flags = platform::CameraClear::Nothing;
  encode.field_of_view = 45;
  encode.aspect = 1;
  encode.rendering_path = 0;
  encode.set_enabled(false);
  encode.target_texture = rtEncode;
  encode.depth = 24;
  cubemapCameraEncode = &encode;

  cubemapFace = &encode.game_object().add_component<CubemapFace>();
  // Set before Create, which hands matCube to the renderer it adds.
  cubemapFace->matCube = cubeMat;
  cubemapFace->matQuad = quadMat;
  cubemapFace->Create();

  cubemapLdr = make_cube(cubemapSize, "cubemapLdr");
  cubemap = make_cube(cubemapSize, "cubemapHdrEncoded");
  cubemapBlur = make_cube(kBlurCubeSide, "cubemapBlur");
  publish(cubemapLdr, cubemap, cubemapBlur);

  if (antialiasingShader) aaMat = std::make_shared<Material>(antialiasingShader);
  // The projection cube shows the encoded cube, so the blur stage of render_face starts from what
  // its encoding stage has just written.
  cubeMat->set_texture("_CubeStatic", cubemap);
  // Every property a face sets is made now, so setting it again per face allocates nothing.
  quadMat->set_texture("_MainTex", rtHdr);
  // 1.66 texels as a share of the width: 1.66 / 256 is about 0.0065.
  if (blurMat) blurMat->set_float("blurSize", 1.66f / static_cast<float>(rtBlurHdr->width()));
}

void CubemapController::update() {
  // Worked out again each frame, so a changed colorSpace takes effect with the next face.
  // Uninitialized uses pass 0, as Gamma does.
  encodeMatPass = colorSpace == ColorSpace::Linear ? 1 : 0;
  const int rate = static_cast<int>(refreshRate);
  if (stopUpdate || rate < 1) return;
  // At Medium, starting from face 1, the frames render faces 1 and 2, then 3 and 4, then 5 and 0,
  // so the whole cube is renewed in three frames.
  for (int i = 0; i < rate; ++i) {
    render_face(faceToRender);
    faceToRender = faceToRender >= 5 ? 0 : faceToRender + 1;
  }
}

// Works in three stages: the scene goes to rtHdr and the plain cube; rtHdr is encoded into
// rtEncode and the encoded cube; the projection cube is drawn into rtBlurHdr, blurred, encoded
// into rtBlurEncode and copied to the blurred cube.
void CubemapController::render_face(int face) {
  using platform::Graphics;
  const Vec3 e = cube_face_euler(face);
  if (cubemapCamera) {
    cubemapCamera->far_clip_plane = farClip;
    cubemapCamera->near_clip_plane = nearClip;
    cubemapCamera->culling_mask = cullingMask;
    cubemapCamera->rendering_path = renderingPath;
    // Sets the rotation itself, not the local one, so the faces keep to the world's axes when the
    // parent object turns.
    cubemapCamera->transform().set_rotation(platform::Quat::euler(e.x, e.y, e.z));
    cubemapCamera->render();
  }
  if (!rtHdr || !rtEncode || !rtBlurHdr || !rtBlurEncode || !cubemapCameraEncode || !cubemapFace || !quadMat)
    return;
  if (aaMat) Graphics::blit(rtHdr, rtHdr.get(), aaMat.get(), 0);
  // The shadow pass belongs to face 3 alone. It runs before the first copy, so all three cubes
  // carry it.
  if (face == 3 && shadowed && shadowMat) Graphics::blit(rtHdr, rtHdr.get(), shadowMat.get(), 0);
  if (cubemapFace->cube) {
    cubemapFace->cube->set_local_rotation(platform::Quat::euler(e.x, e.y, e.z + 180));
    cubemapFace->cube->set_local_scale(cube_face_scale(face));
  }
  // A face outside 0..5 gets no mask bit and writes to no cube, though the targets are still
  // drawn. Face 3 gives the mask 8.
  const bool on_cube = face >= 0 && face < 6;
  const int mask = on_cube ? 1 << face : 0;

  cubemapFace->renderQuad = true;
  // The previous face left rtBlurEncode here, so the source must be set again before the plain
  // copy.
  quadMat->set_texture("_MainTex", rtHdr);
  if (on_cube) cubemapCameraEncode->render_to_cubemap(*cubemapLdr, mask);
  cubemapFace->renderQuad = false;

  Graphics::blit(rtHdr, rtEncode.get(), encodeMat.get(), encodeMatPass);
  cubemapFace->renderQuad = true;
  quadMat->set_texture("_MainTex", rtEncode);
  if (on_cube) cubemapCameraEncode->render_to_cubemap(*cubemap, mask);
  // Must be lowered before the render below, or the quad would cover the projection cube that the
  // blur starts from.
  cubemapFace->renderQuad = false;

  cubemapCameraEncode->target_texture = rtBlurHdr;
  cubemapCameraEncode->render();
  if (blurMat) {
    blurMat->set_float("blurSize", 1.66f / static_cast<float>(rtBlurHdr->width()));
    // Each blit works on the result of the one before, so two rounds of both passes widen the blur
    // without a larger kernel.
    for (int round = 0; round < 2; ++round) {
      Graphics::blit(rtBlurHdr, rtBlurHdr.get(), blurMat.get(), 0);
      Graphics::blit(rtBlurHdr, rtBlurHdr.get(), blurMat.get(), 1);
    }
  }
  Graphics::blit(rtBlurHdr, rtBlurEncode.get(), encodeMat.get(), encodeMatPass);
  quadMat->set_texture("_MainTex", rtBlurEncode);
  // Read by on_post_render only while renderBlurQuad is up, so it needs no reset afterwards.
  cubemapFace->offset = kBlurInset;
  cubemapFace->renderBlurQuad = true;
  cubemapFace->renderQuad = true;
  if (on_cube) cubemapCameraEncode->render_to_cubemap(*cubemapBlur, mask);
  cubemapFace->renderQuad = false;
  cubemapFace->renderBlurQuad = false;
}

void CubemapController::on_disable() {
  // Done first, so that shaders are pointed at the blank texture before the cubes are released.
  publish(blankCubemap, blankCubemap, blankCubemap);
  release(rtHdr);
  release(rtBlurHdr);
  release(rtEncode);
  release(rtBlurEncode);
  if (cubemapFace && cubemapFace->cube) {
    platform::destroy_now(&cubemapFace->cube->game_object());
    cubemapFace->cube = nullptr;
  }
  quadMat.reset();
  // Drops the second reference to the quad material; on_post_render then draws nothing if it is
  // called again before the camera object is gone.
  if (cubemapFace) cubemapFace->matQuad = nullptr;
  if (cubemapCamera) platform::destroy(&cubemapCamera->game_object());
  // The CubemapFace component sits on this object and goes with it, which is why its pointer is
  // cleared below as well.
  if (cubemapCameraEncode) platform::destroy(&cubemapCameraEncode->game_object());
  cubemapCamera = nullptr;
  cubemapCameraEncode = nullptr;
  cubemapFace = nullptr;
  release(cubemapLdr);
  release(cubemap);
  release(cubemapBlur);
  encodeMat.reset();
  cubeMat.reset();
  blurMat.reset();
  shadowMat.reset();
  aaMat.reset();
}

AMB_REGISTER_COMPONENT(CubemapController) {
  b.field("stopUpdate", &CubemapController::stopUpdate);
  b.field("cubemapSize", &CubemapController::cubemapSize);
  b.field("refreshRate", &CubemapController::refreshRate);
  b.field("farClip", &CubemapController::farClip);
  b.field("nearClip", &CubemapController::nearClip);
  b.field("renderingPath", &CubemapController::renderingPath);
  b.field("colorSpace", &CubemapController::colorSpace);
  b.field("cullingMask", &CubemapController::cullingMask);
  b.field("shadowed", &CubemapController::shadowed);
  b.field("blankCubemap", &CubemapController::blankCubemap);
  b.field("antialiasingShader", &CubemapController::antialiasingShader);
  b.field("encodeShader", &CubemapController::encodeShader);
  b.field("cubeShader", &CubemapController::cubeShader);
  b.field("quadShader", &CubemapController::quadShader);
  b.field("blurShader", &CubemapController::blurShader);
  b.field("shadowShader", &CubemapController::shadowShader);
  b.field("encodeMat", &CubemapController::encodeMat);
  b.field("cubeMat", &CubemapController::cubeMat);
  b.field("quadMat", &CubemapController::quadMat);
  b.field("blurMat", &CubemapController::blurMat);
  b.field("shadowMat", &CubemapController::shadowMat);
  b.field("aaMat", &CubemapController::aaMat);
  b.field("rtHdr", &CubemapController::rtHdr);
  b.field("rtEncode", &CubemapController::rtEncode);
  b.field("rtBlurHdr", &CubemapController::rtBlurHdr);
  b.field("rtBlurEncode", &CubemapController::rtBlurEncode);
  b.field("cubemapLdr", &CubemapController::cubemapLdr);
  b.field("cubemap", &CubemapController::cubemap);
  b.field("cubemapBlur", &CubemapController::cubemapBlur);
  b.field("cubemapCamera", &CubemapController::cubemapCamera);
  b.field("cubemapCameraEncode", &CubemapController::cubemapCameraEncode);
  b.field("cubemapFace", &CubemapController::cubemapFace);
  b.field("faceToRender", &CubemapController::faceToRender);
  b.field("encodeMatPass", &CubemapController::encodeMatPass);
}

}  // namespace menu
