#pragma once
// The five animal models, as templates made in code from simple shapes: a sheep, a cow, a pig,
// a llama and a bunny, in the order of the match controller's `animals` (the menu's preview
// scales 1.5, 1.1, 1.1, 1.1, 1.6 make the small ones, sheep and bunny, as big as the rest).
//
//   std::vector<Template> animals = animalModels(content.motions);    // content.h
//   GameObject* model = scene.instantiate(animals[2], parent);   // a pig
//   model->transform()->find("Rig/root/body");                   // where the crown sits
//   model->transform()->getChild(1)->getComponent<SkinnedMeshRenderer>()
//       ->material()->setFloat("_Outline", 0.25f);                // a thicker outline, this copy only
//   model->getComponent<Animator>()->setBool("walk", true);        // walks; setTrigger("death") falls
//
// Every model has the same hierarchy, so clips and the crown work on any of them:
//   <root>                 the template's object; faces +z, stands on y = 0; its Animator plays
//                          "idle", "walk" while the flag "walk" is set, and "death" on the
//                          trigger "death" (the animal falls on its side and stays down until
//                          "walk" is set again, as a rival that comes back)
//     Rig/root             moves the whole animal (a fall turns it over)
//       body               a bone on the top of the back: the crown's seat
//         head, legFL, legFR, legBL, legBR, tail
//     Mesh                 SkinnedMeshRenderer: one part per bone, vertex-coloured, drawn with
//                          the toon material ("_Outline" sets the outline width)
// Each animal's meshes and material are made once, when its template is made, and shared by
// every copy.
#include <string>
#include <vector>

#include "game/content/content.h"  // AnimalMotions, kAnimalCount, animalBonePaths
#include "platform/render/animator.h"
#include "platform/scene/scene.h"

namespace grazers {

// "Sheep", "Cow", "Pig", "Llama", "Bunny"; "" out of range.
std::string animalName(int index);

// The toon outline width the models carry in the field ("_Outline", x 0.1 world units).
inline constexpr float kAnimalOutline = 0.3f;

// The animation controller of animal `index`: the clips of `motions`, its walk at its own pace.
platform::AnimatorControllerPtr animalController(const AnimalMotions& motions, int index);

// The model template of animal `index` (0 .. kAnimalCount - 1); an empty template out of range.
platform::Template animalModel(int index, const AnimalMotions& motions);
// All five, in order.
std::vector<platform::Template> animalModels(const AnimalMotions& motions);

}  // namespace grazers
