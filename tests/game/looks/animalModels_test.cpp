#include "game/looks/animalModels.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/content/content.h"
#include "game/looks/effects.h"
#include "game/sandboxes/animalSandbox.h"
#include "platform/render/particleSystem.h"
#include "platform/render/render.h"
#include "platform/services/services.h"
#include "support/shippedContent.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

SkinnedMeshRenderer* skinOf(GameObject* model) {
  Transform* second = model->transform()->getChild(1);
  return second ? second->gameObject()->getComponent<SkinnedMeshRenderer>() : nullptr;
}

Bounds worldBounds(GameObject* model) { return skinOf(model)->bounds(); }

// The shipped motions.
const AnimalMotions& motions() { return test::shippedContent().motions; }

}  // namespace

// What the match and the menu look up on a model, by path and by child index.
TEST(AnimalModels, EveryModelHasTheRigTheCrownSeatAndAnOutlinedSkin) {
  Scene scene;
  std::vector<Template> animals = animalModels(motions());
  ASSERT_EQ(animals.size(), static_cast<std::size_t>(kAnimalCount));
  std::set<std::string> names;
  for (int i = 0; i < kAnimalCount; ++i) {
    SCOPED_TRACE(animalName(i));
    names.insert(animalName(i));
    GameObject* m = scene.instantiate(animals[i]);
    for (const std::string& path : animalBonePaths()) EXPECT_NE(m->transform()->find(path), nullptr) << path;
    ASSERT_EQ(m->transform()->childCount(), 2);
    SkinnedMeshRenderer* skin = skinOf(m);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->sharedMaterial(), nullptr);
    EXPECT_EQ(skin->sharedMaterial()->shader(), Shaders::toon());
    EXPECT_TRUE(skin->sharedMaterial()->hasProperty("_Outline"));
    EXPECT_FLOAT_EQ(skin->sharedMaterial()->getFloat("_Outline"), kAnimalOutline);
    // Every part follows a bone of the model's own rig, so clips and the fall move it.
    Transform* rig = m->transform()->find("Rig");
    ASSERT_EQ(skin->parts.size(), 7u);
    for (const auto& part : skin->parts) {
      ASSERT_TRUE(part.bone);
      EXPECT_TRUE(part.bone->isChildOf(rig));
      EXPECT_GT(part.mesh->vertexCount(), 0);
    }
    // It stands on its feet at the origin and looks along +z, the way the leaders steer it.
    Bounds b = worldBounds(m);
    EXPECT_NEAR(b.min().y, 0, 0.05f);
    EXPECT_GT(m->transform()->find("Rig/root/body/head")->position().z, 0.1f);
    EXPECT_GT(b.max().y, 0.5f);
  }
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(animalName(5), "");
  EXPECT_FALSE(animalModel(-1, motions()));
}

TEST(AnimalModels, CopiesShareTheirLookUntilOneIsGivenItsOwnOutline) {
  Scene scene;
  Template pig = animalModel(2, motions());
  GameObject* a = scene.instantiate(pig);
  GameObject* b = scene.instantiate(pig);
  EXPECT_EQ(skinOf(a)->parts[0].mesh, skinOf(b)->parts[0].mesh);
  EXPECT_EQ(skinOf(a)->sharedMaterial(), skinOf(b)->sharedMaterial());
  // The menu's thicker outline on one preview leaves the others as they are.
  skinOf(a)->material()->setFloat("_Outline", 0.25f);
  EXPECT_FLOAT_EQ(skinOf(a)->sharedMaterial()->getFloat("_Outline"), 0.25f);
  EXPECT_FLOAT_EQ(skinOf(b)->sharedMaterial()->getFloat("_Outline"), kAnimalOutline);
}

TEST(AnimalModels, SilhouettesDiffer) {
  Scene scene;
  std::vector<Vector3> sizes;
  for (int i = 0; i < kAnimalCount; ++i)
    sizes.push_back(worldBounds(scene.instantiate(animalModel(i, motions()))).size());
  for (int i = 0; i < kAnimalCount; ++i)
    for (int j = i + 1; j < kAnimalCount; ++j)
      EXPECT_GT((sizes[i] - sizes[j]).magnitude(), 0.1f) << animalName(i) << " and " << animalName(j);
  // The llama's neck makes it the tallest, the bunny is the smallest.
  for (int i = 0; i < 3; ++i) EXPECT_GT(sizes[3].y, sizes[i].y + 0.3f) << animalName(i);
  for (int i = 0; i < 4; ++i) EXPECT_LT(sizes[4].z, sizes[i].z) << animalName(i);
}

// The controller the leaders and followers drive: "walk" swings the legs, "death" lays the animal
// on its side, and a knocked-out rival's "walk" stands it up again.
TEST(AnimalModels, WalkAndDeathDriveTheRig) {
  Scene scene;
  for (int i = 0; i < kAnimalCount; ++i) {
    SCOPED_TRACE(animalName(i));
    GameObject* m = scene.instantiate(animalModel(i, motions()));
    auto* anim = m->getComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    Transform* leg = m->transform()->find("Rig/root/body/legFL");
    Transform* root = m->transform()->find("Rig/root");
    auto run = [&](float seconds) {
      for (float t = 0; t < seconds; t += 0.02f) anim->advance(0.02f);
    };
    auto tilt = [](Transform* t) { return Quaternion::angle(t->localRotation(), Quaternion::identity()); };
    run(0.5f);
    EXPECT_EQ(anim->currentState(), "idle");
    EXPECT_LT(tilt(leg), 1.0f);
    anim->setBool("walk", true);
    float widest = 0;
    for (int f = 0; f < 40; ++f) {
      run(0.02f);
      widest = std::max(widest, tilt(leg));
    }
    EXPECT_EQ(anim->currentState(), "walk");
    EXPECT_GT(widest, 20.0f) << "the legs swing";
    anim->setBool("walk", false);
    anim->setTrigger("death");
    run(1.0f);
    EXPECT_EQ(anim->currentState(), "death");
    EXPECT_NEAR(tilt(root), 90.0f, 2.0f) << "lies on its side";
    run(2.0f);
    EXPECT_EQ(anim->currentState(), "death") << "and stays down";
    anim->setBool("walk", true);
    run(0.6f);
    EXPECT_EQ(anim->currentState(), "walk");
    EXPECT_LT(tilt(root), 1.0f) << "back on its feet";
  }
  // Each animal keeps its own pace.
  EXPECT_FLOAT_EQ(animalController(motions(), 4)->states[1].speed, motions().walkSpeed[4]);
}

// The crown, placed as the scoreboard places it on the leader's body bone, rises clear of the
// back of every animal instead of sinking into wool or fluff.
TEST(AnimalModels, TheCrownSitsOnTopOfEveryBack) {
  Scene scene;
  Template crown = crownTemplate();
  for (int i = 0; i < kAnimalCount; ++i) {
    SCOPED_TRACE(animalName(i));
    GameObject* m = scene.instantiate(animalModel(i, motions()));
    Transform* body = m->transform()->find("Rig/root/body");
    GameObject* c = scene.instantiate(crown);
    c->transform()->setParent(body, false);
    c->transform()->setLocalPosition({0, 0.02f, 0.01f});
    c->transform()->setLocalScale({1.7f, 1.7f, 1.7f});
    const auto& bodyPart = skinOf(m)->parts[0];
    ASSERT_EQ(bodyPart.bone.get(), body);
    float back = bodyPart.mesh->bounds().max().y + body->position().y;
    Bounds crownBounds = c->getComponent<MeshRenderer>()->bounds();
    EXPECT_GT(crownBounds.max().y, back + 0.15f);
    EXPECT_GT(crownBounds.min().y, back - 0.12f);
  }
  GameObject* gem = scene.instantiate(diamondLookTemplate());
  Bounds b = gem->getComponent<MeshRenderer>()->bounds();
  EXPECT_NEAR(b.center.y, 0.46f, 0.05f);
}

// The program's animals sandbox under a real window: each animal shows at its spot in colours
// of its own, not the grass's.
TEST(AnimalModels, ScreenshotShowsFiveDifferentAnimals) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("animals");
  std::string png = (dir / "shot.png").string();
  std::string cmd = std::string(GRAZERS_EXE) + " --scene animals --dt 0.0166667 --seed 1 --screenshot " +
                    png + " --screenshot-at 0.1 --data-dir " + dir.string() + " > " +
                    (dir / "log.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string err;
  Image shot = readImageFile(png, &err);
  ASSERT_FALSE(shot.empty()) << err;

  // The same scene, headless, tells where each animal's body lands on the screen.
  Screen::reset();
  const Content& content = test::shippedContent();
  ASSERT_TRUE(content.ok()) << content.error;
  Scene scene;
  scene.build([&] { buildAnimalSandbox(scene, content); });
  std::vector<Color32> seen;
  for (int i = 0; i < kAnimalCount; ++i) {
    GameObject* a = scene.find(animalName(i));
    ASSERT_NE(a, nullptr);
    // The top of the back, a little behind the crown's seat, where no head covers it.
    Transform* seat = a->transform()->find("Rig/root/body");
    Vector3 body = seat->position() - seat->forward() * 0.2f;
    Vector3 s = Camera::main()->worldToScreenPoint(body);
    Color32 c = shot.at(static_cast<int>(s.x), static_cast<int>(s.y));
    bool grassy = c.g > c.r + 20 && c.g > c.b + 20;
    EXPECT_FALSE(grassy) << animalName(i) << " is not drawn at its spot";
    seen.push_back(c);
  }
  auto apart = [](Color32 a, Color32 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  for (int i = 0; i < kAnimalCount; ++i)
    for (int j = i + 1; j < kAnimalCount; ++j)
      EXPECT_GT(apart(seen[i], seen[j]), 40) << animalName(i) << " and " << animalName(j) << " look alike";
  std::filesystem::remove_all(dir);
}

// A broken content file stops the program before it builds anything, with the file and member.
TEST(AnimalModels, BrokenContentStopsTheStartWithItsMessage) {
  auto dir = test::makeTempDir("badassets");
  std::filesystem::copy(std::filesystem::path(GRAZERS_SOURCE_DIR) / "assets", dir / "assets",
                        std::filesystem::copy_options::recursive);
  auto file = dir / "assets/Environments/island.json";
  auto text = Resources::readFile(file);
  ASSERT_TRUE(text);
  std::string broken = *text;
  broken.replace(broken.find("\"layer\": 11"), 11, "\"layer\": 10");
  { std::ofstream(file, std::ios::binary) << broken; }
  std::string log = (dir / "log.txt").string();
  std::string cmd = std::string(GRAZERS_EXE) + " --scene animals --headless --frames 2 --assets " +
                    (dir / "assets").string() + " --data-dir " + dir.string() + " > " + log + " 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << cmd;
  auto out = Resources::readFile(log);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("grazers: " + file.string() +
                      ": member \"rivals[1].layer\": layer 10 is already another crowd's"),
            std::string::npos)
      << *out;
  std::filesystem::remove_all(dir);
}

namespace {

// Runs every particle system under `root` for `seconds` at 50 frames a second.
void simulateAll(GameObject* root, float seconds) {
  auto systems = root->getComponentsInChildren<ParticleSystem>();
  for (float t = 0; t < seconds; t += 0.02f)
    for (auto* s : systems) s->simulate(0.02f);
}

int particlesUnder(GameObject* root) {
  int n = 0;
  for (auto* s : root->getComponentsInChildren<ParticleSystem>()) n += s->particleCount();
  return n;
}

}  // namespace

// The played effects burst when played, with their child systems, and end by themselves; the
// spray runs while its emission is on and drains when it is off.
TEST(Effects, BurstsEndByThemselvesAndTheSprayFollowsItsSwitch) {
  Scene scene;
  for (const Template& t : {crowdJoinEffectTemplate(), bodySlamTemplate()}) {
    SCOPED_TRACE(t.name());
    GameObject* fx = scene.instantiate(t);
    auto* root = fx->getComponent<ParticleSystem>();
    simulateAll(fx, 0.3f);
    EXPECT_EQ(particlesUnder(fx), 0) << "waits to be played";
    root->play();
    simulateAll(fx, 0.1f);
    EXPECT_GT(particlesUnder(fx), root->particleCount()) << "children play along";
    simulateAll(fx, 2.0f);
    EXPECT_EQ(particlesUnder(fx), 0);
    EXPECT_FALSE(root->isAlive());
  }
  GameObject* puff = scene.instantiate(deathEffectTemplate());
  simulateAll(puff, 0.1f);
  EXPECT_GT(particlesUnder(puff), 10) << "plays when copied";
  simulateAll(puff, 1.5f);
  EXPECT_EQ(particlesUnder(puff), 0);

  auto* spray = scene.instantiateAs<ParticleSystem>(grassSprayTemplate(Color::green(), Color::white()));
  simulateAll(spray->gameObject(), 1.0f);
  EXPECT_GT(spray->particleCount(), 5);
  spray->emissionEnabled = false;
  simulateAll(spray->gameObject(), 1.0f);
  EXPECT_EQ(spray->particleCount(), 0);
  EXPECT_TRUE(spray->isPlaying());
}

// The celebration fits the camera it is copied under: its guns stand in the lower corners of
// the view, aimed up and inwards, whatever the orthographic size.
TEST(Effects, ConfettiFitsTheCameraView) {
  Scene scene;
  Screen::reset();
  GameObject* camObj = scene.createObject("Main Camera");
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  for (float size : {6.0f, 12.0f, 20.0f}) {
    cam->orthographicSize = size;
    GameObject* fx = scene.instantiate(levelCompleteFxTemplate(), camObj->transform());
    int guns = 0;
    for (auto* ps : fx->getComponentsInChildren<ParticleSystem>()) {
      Transform* t = ps->transform();
      Vector3 at = t->localPosition(), aim = t->localRotation() * Vector3::forward();
      EXPECT_NEAR(std::abs(at.x), size * cam->aspect() * 0.95f, 0.01f);
      EXPECT_LT(at.y, -size);
      EXPECT_GT(aim.y, 0.9f);
      EXPECT_LT(aim.x * at.x, 0) << "aimed inwards";
      EXPECT_FLOAT_EQ(ps->startSpeed.max, 23 * size / 12);
      ++guns;
    }
    EXPECT_EQ(guns, 4);
    scene.destroy(fx);
    scene.flushDestroyed();
  }
}
