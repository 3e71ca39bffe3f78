#include "game/sandboxes/iconScene.h"

#include "game/looks/animalModels.h"
#include "game/looks/effects.h"
#include "game/looks/fieldShaders.h"
#include "game/looks/shapes.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

void buildIconScene(Scene& scene, const Content& content) {
  const Environment& env = content.environments.at(0);
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  // Tight on the sheep: an icon is seen at 16 pixels too, where only a big shape reads.
  cam->orthographicSize = 0.68f;
  cam->backgroundColor = env.background;
  Vector3 centre{0, 0.45f, 0};
  camObj->transform()->setRotation(Quaternion::euler(30, 0, 0));
  camObj->transform()->setPosition(centre - camObj->transform()->forward() * 20);

  const ChunkLook& look = env.chunkLooks.empty() ? ChunkLook{} : env.chunkLooks[0];
  auto grass = std::make_shared<Material>(grassShader());
  grass->setColor("_Color", look.grass);
  grass->setColor("_TipColor", look.tip);
  grass->setFloat("_Stripes", look.stripes);
  grass->setFloat("_BladeScale", look.bladeScale);
  GameObject* ground = scene.createObject("ground");
  ground->transform()->setPosition({0, -0.05f, 0});
  ground->transform()->setLocalScale({4, 0.1f, 4});
  ground->addComponent<MeshFilter>(shapes::cylinder(48));
  ground->addComponent<MeshRenderer>(grass);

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
