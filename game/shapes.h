#pragma once
// Simple procedural meshes for markers and stand-ins: unit-sized, centred on the origin.
#include "platform/render/mesh.h"

namespace grazers::shapes {

// Height 1 (y from -0.5 to 0.5), diameter 1, with caps.
platform::MeshPtr cylinder(int segments);
// A flat ring in the x-z plane, facing up: outer diameter 1, inner diameter `inner`.
platform::MeshPtr ring(int segments, float inner);

}  // namespace grazers::shapes
