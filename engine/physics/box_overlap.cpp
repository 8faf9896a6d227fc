// Separating-axis test for two oriented boxes: the 3 + 3 face normals and the 9 edge cross products.
#include "engine/physics/box_overlap.h"

#include <cmath>

namespace engine {
namespace {
// Keeps near-parallel edge pairs (whose cross product is almost zero) from
// reporting a separation that is only rounding noise.
constexpr float kParallelEpsilon = 1e-6f;
}  // namespace

bool boxes_overlap(const btTransform& a, const btVector3& half_a, const btTransform& b,
                   const btVector3& half_b) {
  const btMatrix3x3& basis_a = a.getBasis();
  const btMatrix3x3& basis_b = b.getBasis();
  // Box axes are the basis columns.
  float r[3][3];
  float abs_r[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = basis_a.getColumn(i).dot(basis_b.getColumn(j));
      abs_r[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
    }
  }
  const btVector3 offset = b.getOrigin() - a.getOrigin();
  const float t[3] = {offset.dot(basis_a.getColumn(0)), offset.dot(basis_a.getColumn(1)),
                      offset.dot(basis_a.getColumn(2))};
  const float ea[3] = {half_a.x(), half_a.y(), half_a.z()};
  const float eb[3] = {half_b.x(), half_b.y(), half_b.z()};

  for (int i = 0; i < 3; ++i) {  // faces of a
    const float rb = eb[0] * abs_r[i][0] + eb[1] * abs_r[i][1] + eb[2] * abs_r[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {  // faces of b
    const float ra = ea[0] * abs_r[0][j] + ea[1] * abs_r[1][j] + ea[2] * abs_r[2][j];
    const float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(dist) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {  // edge of a crossed with edge of b
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = ea[i1] * abs_r[i2][j] + ea[i2] * abs_r[i1][j];
      const float rb = eb[j1] * abs_r[i][j2] + eb[j2] * abs_r[i][j1];
      const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(dist) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace engine
