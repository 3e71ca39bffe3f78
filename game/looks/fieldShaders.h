#pragma once
// The field's own shaders: the grass surface and the soil walls of the chunks. They are
// registered with the engine's shader list on first use, so a material can also find them by
// name ("Procedural/Grass", "Procedural/Soil").
#include "platform/render/shader.h"

namespace grazers {

// A flat surface painted with procedural grass: broad stripes along the first texture
// coordinate, fine blade noise from the world position, lightly lit from above.
platform::ShaderPtr grassShader();
// A vertical soil band: layered earth along the second texture coordinate (the height), noise
// along the first, lit through the mesh normals.
platform::ShaderPtr soilShader();

}  // namespace grazers
