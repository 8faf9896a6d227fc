// The projection cube sits at 2.207, where a 45-degree view just fits its face; the controller
// turns and stretches it per cube face.
#include "menu/cubemap_face.h"

#include <string>

#include "platform/object.h"

namespace menu {

// Builds the cube that the encoding camera looks at and, after that camera has rendered, draws a
// quad over the picture on request. matCube has to be set before Create, which passes it to the
// new renderer. From then on renderQuad, renderBlurQuad, offset and matQuad decide what
// on_post_render draws. The counter here also numbers the controller's cameras.
int CubemapFace::instances_made = 0;

int CubemapFace::next_instance_number() { return ++instances_made; }

std::shared_ptr<platform::Mesh> make_projection_cube_mesh() {
  // About 1 / sqrt(3), which gives each corner normal (n, n, n) a length of 1.
  constexpr float n = 0.5774f;
  const platform::Vec3 vertices[] = {{-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},
                                     {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},
                                     {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f}};
  const platform::Vec3 normals[] = {{-n, -n, n}, {-n, -n, -n}, {n, -n, -n}, {n, -n, n},
                                    {-n, n, n},  {n, n, n},    {n, n, -n},  {-n, n, -n}};
  // Two triangles per side, sharing a diagonal: 0, 1, 2 and 2, 3, 0 form the side at y = -0.5.
  const int triangles[] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 0, 3, 5, 5, 4, 0,
                           3, 2, 6, 6, 5, 3, 2, 1, 7, 7, 6, 2, 1, 0, 4, 4, 7, 1};
  auto mesh = std::make_shared<platform::Mesh>();
  mesh->name = "cubemapProjectionCube";
  mesh->set_vertices(vertices);
  mesh->set_normals(normals);
  mesh->set_triangles(triangles);
  return mesh;
}

void CubemapFace::Create() {
  platform::GameObject& o = platform::create_object("cubemap_" + std::to_string(next_instance_number()));
  o.transform().set_parent(&transform(), false);
  // Stretched to depth 2, the cube has its near side at 2.207 - 1 = 1.207. Half of a 45-degree
  // view spans 1.207 * tan(22.5), about 0.5, which is half the side's width.
  o.transform().set_local_position({0, 0, 2.207f});
  o.transform().set_local_rotation({});
  o.set_layer(game_object().layer());
  cube = &o.transform();
  auto& renderer = o.add_component<platform::MeshRenderer>();
  renderer.mesh_data = make_projection_cube_mesh();
  renderer.set_shared_material(matCube);
  renderer.cast_shadows = false;
  renderer.receive_shadows = false;
}

void CubemapFace::on_post_render(platform::Camera&) {
  if (!renderQuad || !matQuad) return;
  if (renderBlurQuad) {
    platform::Graphics::draw_quad(*matQuad, 1, offset);
  } else {
    platform::Graphics::draw_quad(*matQuad, 0, 0);
  }
}

AMB_REGISTER_COMPONENT(CubemapFace) {
  b.field("matCube", &CubemapFace::matCube);
  b.field("matQuad", &CubemapFace::matQuad);
  b.field("renderQuad", &CubemapFace::renderQuad);
  b.field("renderBlurQuad", &CubemapFace::renderBlurQuad);
  b.field("cube", &CubemapFace::cube);
  b.field("offset", &CubemapFace::offset);
  b.static_field(&CubemapFace::instances_made);
}

}  // namespace menu
