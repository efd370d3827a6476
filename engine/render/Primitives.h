// The built-in shapes a mesh renderer can draw without a mesh asset. Each is
// centred on its object's origin, in object units:
//   Box       1 x 1 x 1
//   Plane     1 x 1 in x and z, facing +y (scale it to make floors)
//   Cylinder  radius 0.5, height 2 along y
//   Sphere    radius 0.5
//   Capsule   radius 0.5, height 2 along y (the character mover's shape)
#pragma once

#include "engine/assets/Mesh.h"

namespace Engine {

enum class PrimitiveShape { Box, Plane, Cylinder, Sphere, Capsule };

// Built once and shared; normals and uvs always filled in.
const Mesh& PrimitiveMesh(PrimitiveShape shape);

// Smooth per-vertex normals from the triangles (for mesh assets without any).
std::vector<Vector3> ComputeNormals(const Mesh& mesh);

} // namespace Engine
