// Exact overlap test of two oriented boxes, used for trigger contacts.
#pragma once

#include <LinearMath/btTransform.h>

namespace engine {

// True when the boxes (centred on their transforms) share at least one point;
// boxes that only touch count as overlapping.
bool boxes_overlap(const btTransform& a, const btVector3& half_a, const btTransform& b,
                   const btVector3& half_b);

}  // namespace engine
