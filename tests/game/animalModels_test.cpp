#include "game/animalModels.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/animalSandbox.h"
#include "game/content.h"
#include "platform/render/render.h"
#include "platform/services/services.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

SkinnedMeshRenderer* skinOf(GameObject* model) {
  Transform* second = model->transform()->getChild(1);
  return second ? second->gameObject()->getComponent<SkinnedMeshRenderer>() : nullptr;
}

Bounds worldBounds(GameObject* model) { return skinOf(model)->bounds(); }

}  // namespace

// What the match and the menu look up on a model, by path and by child index.
TEST(AnimalModels, EveryModelHasTheRigTheCrownSeatAndAnOutlinedSkin) {
  Scene scene;
  std::vector<Template> animals = animalModels();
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
  EXPECT_FALSE(animalModel(-1));
}

TEST(AnimalModels, CopiesShareTheirLookUntilOneIsGivenItsOwnOutline) {
  Scene scene;
  Template pig = animalModel(2);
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
    sizes.push_back(worldBounds(scene.instantiate(animalModel(i))).size());
  for (int i = 0; i < kAnimalCount; ++i)
    for (int j = i + 1; j < kAnimalCount; ++j)
      EXPECT_GT((sizes[i] - sizes[j]).magnitude(), 0.1f) << animalName(i) << " and " << animalName(j);
  // The llama's neck makes it the tallest, the bunny is the smallest.
  for (int i = 0; i < 3; ++i) EXPECT_GT(sizes[3].y, sizes[i].y + 0.3f) << animalName(i);
  for (int i = 0; i < 4; ++i) EXPECT_LT(sizes[4].z, sizes[i].z) << animalName(i);
}

// The program's animals sandbox under a real window: each animal shows at its spot in colours
// of its own, not the grass's.
TEST(AnimalModels, ScreenshotShowsFiveDifferentAnimals) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("animals");
  std::string png = (dir / "shot.png").string();
  std::string cmd = std::string(GRAZERS_EXE) + " --scene animals --screenshot " + png +
                    " --screenshot-at 0.1 --data-dir " + dir.string() + " > " + (dir / "log.txt").string() +
                    " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string err;
  Image shot = readImageFile(png, &err);
  ASSERT_FALSE(shot.empty()) << err;

  // The same scene, headless, tells where each animal's body lands on the screen.
  Screen::reset();
  Resources::setAssetsDirectory(std::filesystem::path(GRAZERS_SOURCE_DIR) / "assets");
  Content content = loadContent();
  Resources::setAssetsDirectory({});
  ASSERT_TRUE(content.ok()) << content.error;
  Scene scene;
  scene.build([&] { buildAnimalSandbox(scene, content.environments[0]); });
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
