#include "game/sandboxes/iconScene.h"

#include "game/looks/animalModels.h"
#include "game/looks/effects.h"
#include "game/sandboxes/animalSandbox.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

void buildIconScene(Scene& scene, const Content& content) {
  const Environment& env = content.environments.at(0);
  // Tight on the sheep: an icon is seen at 16 pixels too, where only a big shape reads.
  addPreviewCamera(scene, env, 0.68f, 30, {0, 0.45f, 0});
  addGrassDisc(scene, env, {0, 0, 0}, 4);

  std::vector<Template> animals = animalModels(content.motions);
  // Three-quarters towards the viewer, the way the menu shows an animal.
  GameObject* sheep = scene.instantiate(animals.at(0), Vector3{0, 0, 0}, Quaternion::euler(0, 205, 0));
  sheep->name = animalName(0);
  GameObject* crown = scene.instantiate(crownTemplate());
  crown->transform()->setParent(sheep->transform()->find("Rig/root/body"), false);
  crown->transform()->setLocalPosition({0, 0.02f, 0.01f});
  crown->transform()->setLocalScale({1.7f, 1.7f, 1.7f});
}

}  // namespace grazers
