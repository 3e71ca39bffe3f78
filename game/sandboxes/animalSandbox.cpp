#include "game/sandboxes/animalSandbox.h"

#include "game/looks/animalModels.h"
#include "game/looks/effects.h"
#include "game/looks/fieldShaders.h"
#include "game/looks/shapes.h"
#include "platform/input/input.h"
#include "platform/render/particleSystem.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

namespace {

// The keys of the sandbox: W toggles every walk, D knocks every animal over, E plays the
// match's effects.
class SandboxHerd : public Behaviour {
 public:
  std::vector<Ref<Animator>> animals;
  Ref<ParticleSystem> crowdJoin, bodySlam;
  Template death, confetti;

  void update() override {
    if (Input::getKeyDown(KeyCode::E)) playEffects();
    bool toggle = Input::getKeyDown(KeyCode::W), fall = Input::getKeyDown(KeyCode::D);
    if (toggle) walking_ = !walking_;
    for (auto& a : animals) {
      if (!a) continue;
      if (toggle) a->setBool("walk", walking_);
      if (fall) {
        a->setBool("walk", false);
        a->setTrigger("death");
      }
    }
    if (fall) walking_ = false;
  }

 private:
  void playEffects() {
    if (crowdJoin) crowdJoin->play();
    if (bodySlam) bodySlam->play();
    scene()->instantiate(death, animalSandboxSpot(4) + Vector3{0, 0.5f, 0}, Quaternion::identity());
    if (Camera* cam = Camera::main()) scene()->instantiate(confetti, cam->transform());
  }
  bool walking_ = false;
};

}  // namespace

Vector3 animalSandboxSpot(int index) {
  // Two by two and one in front, so a portrait screen holds them all at a preview's size.
  static const Vector3 spots[kAnimalCount] = {
      {-0.9f, 0, 3.6f}, {0.9f, 0, 3.6f}, {-0.9f, 0, 1.8f}, {0.9f, 0, 1.8f}, {0, 0, 0.2f}};
  return spots[index < 0 ? 0 : index % kAnimalCount];
}

void addPreviewCamera(Scene& scene, const Environment& env, float orthographicSize, float pitch,
                      Vector3 centre) {
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = orthographicSize;
  cam->backgroundColor = env.background;
  camObj->transform()->setRotation(Quaternion::euler(pitch, 0, 0));
  camObj->transform()->setPosition(centre - camObj->transform()->forward() * 20);
}

void addGrassDisc(Scene& scene, const Environment& env, Vector3 at, float diameter) {
  const ChunkLook& look = env.chunkLooks.empty() ? ChunkLook{} : env.chunkLooks[0];
  auto grass = std::make_shared<Material>(grassShader());
  grass->setColor("_Color", look.grass);
  grass->setColor("_TipColor", look.tip);
  grass->setFloat("_Stripes", look.stripes);
  grass->setFloat("_BladeScale", look.bladeScale);
  GameObject* ground = scene.createObject("ground");
  ground->transform()->setPosition(at + Vector3{0, -0.05f, 0});
  ground->transform()->setLocalScale({diameter, 0.1f, diameter});
  ground->addComponent<MeshFilter>(shapes::cylinder(48));
  ground->addComponent<MeshRenderer>(grass);
}

void buildAnimalSandbox(Scene& scene, const Content& content) {
  const Environment& env = content.environments.at(0);
  addPreviewCamera(scene, env, 3.1f, 50, {0, 0.5f, 2.0f});
  addGrassDisc(scene, env, {0, 0, 2}, 9);
  const ChunkLook& look = env.chunkLooks.empty() ? ChunkLook{} : env.chunkLooks[0];

  std::vector<Template> animals = animalModels(content.motions);
  auto* herd = scene.createObject("herd")->addComponent<SandboxHerd>();
  for (int i = 0; i < kAnimalCount; ++i) {
    // Turned three-quarters towards the camera, as a menu shows them.
    GameObject* a =
        scene.instantiate(animals[i], animalSandboxSpot(i), Quaternion::euler(0, 200 - 10 * i, 0));
    a->name = animalName(i);
    auto* anim = a->getComponent<Animator>();
    anim->setBool("walk", i == 1 || i == 2 || i == 4);
    herd->animals.push_back(anim);
  }
  // The leader's crown on the sheep, placed as the scoreboard places it; two diamonds beside.
  GameObject* crown = scene.instantiate(crownTemplate());
  crown->transform()->setParent(scene.find(animalName(0))->transform()->find("Rig/root/body"), false);
  crown->transform()->setLocalPosition({0, 0.02f, 0.01f});
  crown->transform()->setLocalScale({1.7f, 1.7f, 1.7f});
  for (Vector3 at : {Vector3{0, 0, 2.7f}, Vector3{-1.4f, 0, 0.6f}})
    scene.instantiate(diamondLookTemplate(), at, Quaternion::euler(0, 20, 0));

  // The effects, placed as the match places them: the spray ahead of the walking bunny, the
  // crowd join on the cow at a scale of 3, the body slam between the pig and the llama.
  auto* spray = scene.instantiateAs<ParticleSystem>(grassSprayTemplate(look.grass, look.tip));
  spray->transform()->setPosition(animalSandboxSpot(4) + Quaternion::euler(0, 160, 0) * Vector3{0, 0, 0.35f});
  GameObject* join = scene.instantiate(crowdJoinEffectTemplate(), scene.find(animalName(1))->transform());
  join->transform()->setLocalPosition({0, 1, 0});
  join->transform()->setLocalScale({3, 3, 3});
  herd->crowdJoin = join->getComponent<ParticleSystem>();
  GameObject* slam = scene.instantiate(bodySlamTemplate());
  slam->transform()->setPosition((animalSandboxSpot(2) + animalSandboxSpot(3)) * 0.5f + Vector3{0, 0.1f, 0});
  herd->bodySlam = slam->getComponent<ParticleSystem>();
  herd->death = deathEffectTemplate();
  herd->confetti = levelCompleteFxTemplate();
}

}  // namespace grazers
