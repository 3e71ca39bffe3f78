// The crowd-painting prototype: its settings, and the program's screenshot after a scripted walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/sandboxes/prototypeScene.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "prototype/player.h"
#include "support/tempDir.h"

using namespace platform;

namespace {

constexpr float kDt = 0.0166667f;
constexpr std::uint32_t kSeed = 1;
constexpr float kShotAt = 4;

struct Assets : ::testing::Test {
  void SetUp() override { Resources::setAssetsDirectory(std::string(GRAZERS_SOURCE_DIR) + "/assets"); }
};
using PrototypeSettingsTest = Assets;
using PrototypeScene = Assets;

// A headless copy of the program's run (the same settings, seed, script and frame duration) up
// to the frame the screenshot shows, and where things land on that frame's screen: points of
// the character's walk, and floor points that no character came near and no obstacle hides.
struct Replay {
  std::vector<Vector3> hero;
  std::vector<Vector3> walkOnScreen, untouchedOnScreen;
  Replay() {
    Time::reset();
    Screen::reset();
    std::string err;
    auto settings = grazers::loadPrototypeSettings(err);
    EXPECT_TRUE(settings) << err;
    if (!settings) return;
    Scene scene;
    InputSystem& input = scene.system<InputSystem>();
    Runtime loop(scene, true);
    auto script = ScriptedInput::load(
        std::string(GRAZERS_SOURCE_DIR) + "/tests/game/sandboxes/prototype_walk.txt", &err);
    EXPECT_TRUE(script) << err;
    if (!script) return;
    input.play(std::move(*script));
    Random::initState(kSeed);
    scene.registerBuilder(0, [&](Scene& s) { grazers::buildPrototypeScene(s, *settings); });
    scene.loadScene(0);
    scene.processPendingLoad();
    Transform* player = scene.find("Player")->transform();
    std::vector<Vector3> everyone;
    // The shot is asked for at the end of the first frame at kShotAt and shows the next one.
    bool asked = false;
    for (int frame = 0; frame < 2000; ++frame) {
      loop.frame(kDt);
      if (Time::time() > 0.3f && Time::time() < 2.7f) hero.push_back(player->position());
      if (frame % 3 == 0)
        for (GameObject* root : scene.roots())
          if (root->name == "Player" || root->name.rfind("Wanderer", 0) == 0)
            everyone.push_back(root->transform()->position());
      if (asked) break;
      asked = Time::time() >= kShotAt;
    }
    Camera* cam = Camera::main();
    Vector3 last{1e9f, 0, 0};
    for (Vector3 p : hero)
      if (Vector3::distance(p, last) >= 0.5f) {
        last = p;
        walkOnScreen.push_back(cam->worldToScreenPoint(p));
      }
    const float h = settings->floorSize * 0.5f - 1;
    for (float x = -h; x <= h; x += 0.75f)
      for (float z = -h; z <= h; z += 0.75f) {
        Vector3 w{x, 0, z};
        bool near = false;
        for (Vector3 p : everyone) near = near || Vector3::distance(p, w) < 1.6f;
        for (const auto& o : settings->obstacles)
          near = near ||
                 Vector3::distance(o.position.at(0), w) < std::max(o.size.x, o.size.z) * 0.75f + o.height;
        if (!near) untouchedOnScreen.push_back(cam->worldToScreenPoint(w));
      }
  }
};

bool painted(Color32 c) { return c.b > c.r + 60 && c.b > c.g + 30; }
bool paper(Color32 c) { return c.r > 200 && c.g > 190 && c.b > 170; }

}  // namespace

TEST_F(PrototypeSettingsTest, TheShippedSettingsLoadAndBadOnesAreRefusedWithTheMember) {
  std::string err;
  auto s = grazers::loadPrototypeSettings(err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->wanderers, 30);
  EXPECT_EQ(s->wayPoints.size(), 8u);

  auto dir = test::makeTempDir("prototype");
  std::filesystem::create_directories(dir / "Prototype");
  Resources::setAssetsDirectory(dir.string());
  struct Case {
    const char* text;
    const char* member;
  };
  const Case cases[] = {
      {R"({"wanderers": 5, "wayPoints": []})", "wayPoints"},
      {R"({"wayPoints": [[100, 0]]})", "wayPoints[0]"},
      {R"({"floorSize": 2})", "floorSize"},
      {R"({"wayPoints": [[0, 0]], "paintResolution": 100000})", "paintResolution"},
      {R"({"wayPoints": [[0, 0]], "obstacles": [{"position": [0, 0], "size": [0, 2]}]})", "obstacles[0]"},
      {R"({"brushSize": "big"})", "brushSize"},
      {R"({"floorSize": 40,})", "Prototype/scene.json"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "Prototype" / "scene.json") << c.text;
    err.clear();
    EXPECT_FALSE(grazers::loadPrototypeSettings(err)) << c.text;
    EXPECT_NE(err.find(c.member), std::string::npos) << c.text << " -> " << err;
  }
  std::filesystem::remove(dir / "Prototype" / "scene.json");
  EXPECT_FALSE(grazers::loadPrototypeSettings(err));
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

TEST_F(PrototypeScene, BuildsItsMeshAndPlacesEveryWandererOnIt) {
  Time::reset();
  std::string err;
  auto s = grazers::loadPrototypeSettings(err);
  ASSERT_TRUE(s) << err;
  Scene scene;
  Runtime loop(scene);
  scene.build([&] { grazers::buildPrototypeScene(scene, *s); });
  EXPECT_EQ(scene.system<NavMeshWorld>().dataCount(), 1);
  EXPECT_EQ(scene.system<NavMeshWorld>().agentCount(), 30) << "every wanderer stands on the mesh";
  loop.runFrames(120, kDt);
  int moving = 0;
  for (GameObject* root : scene.roots())
    if (auto* a = root->getComponent<NavMeshAgent>()) moving += a->velocity().magnitude() > 0.5f;
  EXPECT_GT(moving, 20) << "the wanderers are on their way";
  GameObject* label = scene.find("Canvas/FPS-Text");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getComponent<Text>()->text().rfind("FPS :", 0), 0u);
  EXPECT_TRUE(scene.find("Canvas/Joystick")->getComponent<OnScreenJoystick>());
}

// The character's body stops at an obstacle's face whatever its velocity says, and the
// wanderers, on their mesh, never stand inside one.
TEST_F(PrototypeScene, TheCharacterAndTheWanderersStopAtTheObstacles) {
  Time::reset();
  std::string err;
  auto s = grazers::loadPrototypeSettings(err);
  ASSERT_TRUE(s) << err;
  Scene scene;
  Runtime loop(scene);
  scene.build([&] { grazers::buildPrototypeScene(scene, *s); });
  GameObject* hero = scene.find("Player");
  ASSERT_TRUE(hero);
  // Nobody steers: the body keeps the velocity it is given, straight at the first obstacle.
  hero->getComponent<crowdPainting::player>()->setEnabled(false);
  const grazers::PrototypeObstacle& o = s->obstacles[0];
  const Vector3 centre = o.position.at(0);
  // From 5 units in front of its long face, straight at it.
  const Vector3 facing = Quaternion::euler(0, o.yaw, 0) * Vector3::forward();
  hero->transform()->setPosition(centre - facing * 5);
  auto* body = hero->getComponent<Rigidbody>();
  body->setVelocity(facing * 6);
  // Inside the obstacle's footprint, in its own axes, with a margin.
  auto inside = [&](const grazers::PrototypeObstacle& b, Vector3 p, float margin) {
    Vector3 local = Quaternion::inverse(Quaternion::euler(0, b.yaw, 0)) * (p - b.position.at(0));
    return std::fabs(local.x) < b.size.x * 0.5f - margin && std::fabs(local.z) < b.size.z * 0.5f - margin;
  };
  for (int f = 0; f < 20 * 60; ++f) {
    loop.runFrames(1, kDt);
    ASSERT_FALSE(inside(o, hero->transform()->position(), -0.3f)) << "frame " << f;
    for (GameObject* root : scene.roots())
      if (root->getComponent<NavMeshAgent>())
        for (const grazers::PrototypeObstacle& b : s->obstacles)
          ASSERT_FALSE(inside(b, root->transform()->position(), 0.1f)) << root->name << " frame " << f;
  }
  EXPECT_NEAR((hero->transform()->position() - centre).magnitude(), 0.4f + 0.5f * o.size.z, 0.05f)
      << "it went all the way and stands at the face";
  EXPECT_LT(body->velocity().magnitude(), 0.01f) << "what ran into the face is gone";
}

// The whole road: the program under a real window with the scripted walk, its PNG read back.
TEST_F(PrototypeScene, ScreenshotShowsPaintWhereTheCharacterWalked) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  Replay replay;
  ASSERT_GT(replay.hero.size(), 60u);
  ASSERT_GT(Vector3::distance(replay.hero.front(), replay.hero.back()), 5)
      << "the script walks the character";

  auto dir = test::makeTempDir("prototype");
  std::string png = (dir / "shot.png").string();
  std::string cmd = std::string(GRAZERS_EXE) + " --scene prototype --input " + GRAZERS_SOURCE_DIR +
                    "/tests/game/sandboxes/prototype_walk.txt --dt 0.0166667 --seed 1 --screenshot " + png +
                    " --screenshot-at 4 --data-dir " + dir.string() + " > " + (dir / "log.txt").string() +
                    " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string err;
  Image shot = readImageFile(png, &err);
  ASSERT_FALSE(shot.empty()) << err;
  ASSERT_EQ(shot.width, 540);

  // How many of the screen points fall on the picture (away from its rim), and how many of
  // those show what `looks` asks for.
  auto count = [&](const std::vector<Vector3>& points, bool (*looks)(Color32)) {
    std::pair<int, int> n{0, 0};
    for (Vector3 p : points) {
      if (p.x < 2 || p.y < 2 || p.x >= shot.width - 2 || p.y >= shot.height - 2) continue;
      ++n.first;
      n.second += looks(shot.at(static_cast<int>(p.x), static_cast<int>(p.y)));
    }
    return n;
  };
  auto [onPath, paintedOnPath] = count(replay.walkOnScreen, painted);
  EXPECT_GT(onPath, 8);
  // The last point may lie under the character itself.
  EXPECT_GE(paintedOnPath, onPath - 1) << "paint along the walk, of " << onPath << " points";
  auto [clear, paperClear] = count(replay.untouchedOnScreen, paper);
  EXPECT_GT(clear, 10);
  EXPECT_GE(paperClear, clear * 95 / 100) << "bare floor where nobody walked, of " << clear << " points";
  std::filesystem::remove_all(dir);
}
