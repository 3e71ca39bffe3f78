#pragma once
// Simple procedural meshes, unit-sized and centred on the origin, and a builder that merges
// placed, coloured copies of them into one mesh (a model's part, an effect's piece).
//
//   shapes::Builder b;
//   b.add(*shapes::sphere(), {0, 0.3f, 0}, Quaternion::identity(), {0.6f, 0.5f, 0.8f}, wool);
//   b.add(*shapes::cone(), {0.1f, 0.6f, 0}, Quaternion::euler(0, 0, -30), {0.1f, 0.2f, 0.1f}, horn);
//   MeshPtr body = b.build("body");   // vertex colours: draw it with the toon material
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/quaternion.h"
#include "platform/render/mesh.h"

namespace grazers::shapes {

// Height 1 (y from -0.5 to 0.5), diameter 1, with caps.
platform::MeshPtr cylinder(int segments);
// A flat ring in the x-z plane, facing up: outer diameter 1, inner diameter `inner`.
platform::MeshPtr ring(int segments, float inner);
// A cube of side 1 with flat faces.
platform::MeshPtr box();
// Diameter 1, smooth normals.
platform::MeshPtr sphere(int segments = 16, int rings = 10);
// Base diameter 1 at y = -0.5, tip at y = 0.5, with a base cap.
platform::MeshPtr cone(int segments = 14);

// Merges pieces into one mesh. Each piece is placed by position, rotation and scale (scale
// first), and every vertex takes the piece's colour; normals follow the scale correctly.
class Builder {
 public:
  Builder& add(const platform::Mesh& piece, platform::Vector3 position, platform::Quaternion rotation,
               platform::Vector3 scale, platform::Color color);
  bool empty() const { return vertices_.empty(); }
  platform::MeshPtr build(std::string name) const;

 private:
  std::vector<platform::Vector3> vertices_, normals_;
  std::vector<platform::Color> colors_;
  std::vector<int> triangles_;
};

}  // namespace grazers::shapes
