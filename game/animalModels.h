#pragma once
// The five animal models, as templates made in code from simple shapes: a sheep, a cow, a pig,
// a llama and a bunny, in the order of the match controller's `animals` (the menu's preview
// scales 1.5, 1.1, 1.1, 1.1, 1.6 make the small ones, sheep and bunny, as big as the rest).
//
//   std::vector<Template> animals = animalModels();
//   GameObject* model = scene.instantiate(animals[2], parent);   // a pig
//   model->transform()->find("Rig/root/body");                   // where the crown sits
//   model->transform()->getChild(1)->getComponent<SkinnedMeshRenderer>()
//       ->material()->setFloat("_Outline", 0.25f);                // a thicker outline, this copy only
//
// Every model has the same hierarchy, so clips and the crown work on any of them:
//   <root>                 the template's object; faces +z, stands on y = 0
//     Rig/root             moves the whole animal (a fall turns it over)
//       body               a bone on the top of the back: the crown's seat
//         head, legFL, legFR, legBL, legBR, tail
//     Mesh                 SkinnedMeshRenderer: one part per bone, vertex-coloured, drawn with
//                          the toon material ("_Outline" sets the outline width)
// Each animal's meshes and material are made once, when its template is made, and shared by
// every copy.
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace grazers {

inline constexpr int kAnimalCount = 5;

// "Sheep", "Cow", "Pig", "Llama", "Bunny"; "" out of range.
std::string animalName(int index);

// The bones every model has, as paths under the model's root.
const std::vector<std::string>& animalBonePaths();

// The toon outline width the models carry in the field ("_Outline", x 0.1 world units).
inline constexpr float kAnimalOutline = 0.3f;

// The model template of animal `index` (0 .. kAnimalCount - 1); an empty template out of range.
platform::Template animalModel(int index);
// All five, in order.
std::vector<platform::Template> animalModels();

}  // namespace grazers
