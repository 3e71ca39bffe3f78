#include "game/sandboxes/environmentView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "field/cutter.h"
#include "field/soilChunk.h"
#include "game/content/content.h"
#include "game/looks/decorations.h"
#include "game/looks/fieldLooks.h"
#include "platform/render/render.h"
#include "platform/services/services.h"
#include "support/shippedContent.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

const Content& shipped() { return test::shippedContent(); }

int apart(Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

}  // namespace

// Each environment in the program's view: its own field under its own sky, the grass in its
// own colours, the ground around it, and as many chunks as its level text has grass cells.
TEST(EnvironmentView, EachEnvironmentShowsItsOwnFieldAndLooks) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  ASSERT_TRUE(shipped().ok()) << shipped().error;
  auto dir = test::makeTempDir("environments");
  std::vector<Color32> grasses;
  for (int e = 0; e < kEnvironmentCount; ++e) {
    const Environment& env = shipped().environments[e];
    SCOPED_TRACE(env.name);
    std::string png = (dir / ("env" + std::to_string(e) + ".png")).string();
    std::string cmd = std::string(GRAZERS_EXE) + " --scene environment --environment " + std::to_string(e) +
                      " --dt 0.0166667 --seed 1 --screenshot " + png + " --screenshot-at 0.2 --data-dir " +
                      dir.string() + " > " + (dir / "log.txt").string() + " 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      auto log = Resources::readFile((dir / "log.txt").string());
      FAIL() << cmd << "\n" << (log ? *log : std::string("(no log)"));
    }
    std::string err;
    Image shot = readImageFile(png, &err);
    ASSERT_FALSE(shot.empty()) << err;

    Screen::reset();
    Scene scene;
    scene.build([&] { buildEnvironmentView(scene, shipped(), e); });
    EXPECT_EQ(scene.find("cutter")->transform()->childCount(), env.grassCells);
    auto pixel = [&](Vector3 world) {
      Vector3 s = Camera::main()->worldToScreenPoint(world);
      return shot.at(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    EXPECT_LE(apart(shot.at(2, shot.height - 3), Color32::from(env.background)), 6) << "the sky";
    Color32 ground = pixel({-1.5f, 0, env.centre().z});
    EXPECT_LE(apart(ground, Color32::from(env.soil.ground)), 90) << "the ground beside the field";
    // A way point stands on grass: of one of the three looks, lit.
    Color32 grass = pixel(env.wayPoints[0].at(1));
    int nearest = 1000;
    for (const ChunkLook& l : env.chunkLooks)
      nearest = std::min({nearest, apart(grass, Color32::from(l.grass)), apart(grass, Color32::from(l.tip))});
    EXPECT_LE(nearest, 90) << "grass of the environment's own look";
    grasses.push_back(grass);
  }
  for (int i = 0; i < kEnvironmentCount; ++i)
    for (int j = i + 1; j < kEnvironmentCount; ++j)
      EXPECT_GT(apart(grasses[i], grasses[j]), 30) << i << " " << j;
  std::filesystem::remove_all(dir);
}

// Content names decoration kinds and chunk looks; every name must build, and a chunk template's
// ID is its index, so the pieces a cut splits off keep their kind.
TEST(FieldProps, EveryKindBuildsAndChunkTemplatesKeepTheirIndex) {
  Scene scene;
  for (const std::string& kind : decorationKinds()) {
    SCOPED_TRACE(kind);
    Template t = decorationTemplate(kind);
    ASSERT_TRUE(t);
    Bounds b = scene.instantiate(t)->getComponent<MeshRenderer>()->bounds();
    EXPECT_NEAR(b.min().y, 0, 0.05f) << "stands on the ground";
  }
  EXPECT_FALSE(decorationTemplate("castle"));
  ASSERT_TRUE(shipped().ok()) << shipped().error;
  FieldLooks looks = fieldLooks(shipped().environments[2]);
  std::vector<Template> chunks = chunkTemplates(looks);
  ASSERT_EQ(chunks.size(), 3u);
  // A chunk finds its cutter on creation, so the templates are copied under a field.
  scene.build([&] {
    GameObject* field = scene.createObject("cutter");
    field->tag = "manager";
    field->addComponent<cutter>()->levels = {""};
  });
  for (int i = 0; i < 3; ++i) {
    GameObject* c = scene.instantiate(chunks[i]);
    EXPECT_EQ(c->getComponent<soilChunk>()->ID, i);
    EXPECT_EQ(c->layer(), kChunkLayer);
    EXPECT_EQ(c->getComponent<MeshRenderer>()->sharedMaterial(), looks.grass[i]);
  }
  EXPECT_NE(looks.grass[0]->getColor("_Color"), looks.grass[1]->getColor("_Color"));
}
