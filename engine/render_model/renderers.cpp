// Meshes and the mesh and line renderers.
#include "platform/render.h"

namespace platform {

bool Mesh::set_triangles(std::span<const int> indices) {
  for (int i : indices)
    if (i < 0 || static_cast<std::size_t>(i) >= vertices_.size()) return false;
  triangles_.assign(indices.begin(), indices.end());
  ++revision_;
  return true;
}

void MeshRenderer::awake() {
  // A renderer that names no material draws with one of its own in its colour.
  if (shared_materials.empty()) set_color(color);
}

void MeshRenderer::set_color(Color c) {
  color = c;
  // Made when the scene is read, not when the object first wakes: objects revealed mid-mission
  // (the pick-up zone, the controls) then allocate nothing.
  if (shared_materials.empty()) {
    shared_materials.push_back(std::make_shared<Material>(Shader::find("Standard")));
    own_material_ = true;
  }
  if (own_material_) shared_materials[0]->set_color(color);
}

void MeshRenderer::set_shared_material(std::shared_ptr<Material> material) {
  if (shared_materials.empty()) shared_materials.resize(1);
  shared_materials[0] = std::move(material);
  own_material_ = false;
}

Material& MeshRenderer::material() {
  if (shared_materials.empty() || !shared_materials[0]) {
    shared_materials.resize(std::max<std::size_t>(shared_materials.size(), 1));
    shared_materials[0] = std::make_shared<Material>(Shader::find("Standard"));
    own_material_ = true;
  } else if (!own_material_) {
    shared_materials[0] = std::make_shared<Material>(*shared_materials[0]);
    own_material_ = true;
  }
  return *shared_materials[0];
}

AMB_REGISTER_COMPONENT(MeshRenderer) {
  b.field("mesh", &MeshRenderer::mesh);
  b.field("color", &MeshRenderer::color, &MeshRenderer::set_color);
  b.field("cast_shadows", &MeshRenderer::cast_shadows);
  b.field("receive_shadows", &MeshRenderer::receive_shadows);
  b.field("materials", &MeshRenderer::shared_materials);
}

AMB_REGISTER_COMPONENT(LineRenderer) {
  b.field("positions", &LineRenderer::positions);
  b.field("width", &LineRenderer::width);
  b.field("color", &LineRenderer::color);
  b.field("material", &LineRenderer::material);
}

}  // namespace platform
