#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/sandboxes/fieldSandbox.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/transform.h"
#include "platform/services/services.h"
#include "support/playScreenshot.h"
#include "support/tempDir.h"

using namespace platform;

namespace {

bool grassy(Color32 c) { return c.g > c.r + 25 && c.g > c.b + 25; }
bool soilOrBackground(Color32 c) { return c.r >= c.g && c.r > c.b; }

// Where world points land on the sandbox's screen: the same scene, built headless.
Vector3 screenPointOf(const std::string& levelText, Vector3 world) {
  Screen::reset();
  Scene scene;
  grazers::FieldSandboxSettings s;
  s.levelText = levelText;
  scene.build([&] { grazers::buildFieldSandbox(scene, s); });
  return Camera::main()->worldToScreenPoint(world);
}

}  // namespace

// The whole road: ./play's program with a scripted walk under a real window, its PNG read back.
TEST(FieldSandbox, ScreenshotShowsGrassAndTheGrazersTrail) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("sandbox");
  std::string err;
  Image shot = test::playScreenshot(std::string("--scene field --dt 0.0166667 --input ") +
                                        GRAZERS_SOURCE_DIR + "/tests/game/sandboxes/sandbox_walk.txt",
                                    "3", dir, &err);
  ASSERT_FALSE(shot.empty()) << err;
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);

  auto level = Resources::readFile(std::string(GRAZERS_SOURCE_DIR) + "/assets/Levels/sandbox.txt");
  ASSERT_TRUE(level);
  // The grazer starts at the field's centre (6, 8) and walks 3 units along (1, 0, 1) / sqrt 2.
  auto at = [&](Vector3 w) {
    Vector3 s = screenPointOf(*level, w);
    return shot.at(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  int trail = 0, grass = 0;
  for (float t : {0.25f, 0.4f, 0.55f, 0.7f}) {
    float d = 3 * t / std::sqrt(2.0f);
    trail += soilOrBackground(at({6 + d, 1, 8 + d})) ? 1 : 0;
  }
  for (Vector3 w :
       {Vector3{2.5f, 1, 12.5f}, Vector3{9.5f, 1, 2.5f}, Vector3{3.5f, 1, 3.5f}, Vector3{9.5f, 1, 13.5f}})
    grass += grassy(at(w)) ? 1 : 0;
  EXPECT_EQ(trail, 4) << "the cut trail shows soil or background";
  EXPECT_EQ(grass, 4) << "untouched grass stays green";
  std::filesystem::remove_all(dir);
}

// Cell counts beyond what an int holds squared: the camera still frames the field.
TEST(FieldSandbox, AVeryWideLevelIsFramedWithoutOverflow) {
  Screen::reset();
  LogCapture log;  // the cutter refuses a level this wide
  Scene scene;
  grazers::FieldSandboxSettings s;
  s.levelText = std::string(50000, 'o') + "x";
  scene.build([&] { grazers::buildFieldSandbox(scene, s); });
  Vector3 p = Camera::main()->transform()->position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
      << p.x << " " << p.y << " " << p.z;
  EXPECT_TRUE(log.contains("at most 1000 columns"));
}

// The demo scene in a window shows what it runs: the floor, the two wanderers (a brown and a
// white ball), and the countdown's line at the top; no black window.
TEST(DemoScene, AWindowShowsTheWanderersAndTheCountdown) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("demo");
  std::string err;
  Image shot = test::playScreenshot("--scene demo --dt 0.0166667 --seed 1", "1.5", dir, &err);
  ASSERT_FALSE(shot.empty()) << err;
  int floor = 0, white = 0, brown = 0, text = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      Color32 c = shot.at(x, y);
      if (grassy(c)) ++floor;
      if (c.r > 220 && c.g > 220 && c.b > 210) (y > shot.height - 120 ? text : white) += 1;
      if (c.r > 120 && c.r > c.g + 40 && c.g > c.b) ++brown;
    }
  const int all = shot.width * shot.height;
  EXPECT_GT(floor, all / 3) << "the floor";
  EXPECT_GT(white, 800) << "the sheep";
  EXPECT_GT(brown, 800) << "the cow";
  EXPECT_GT(text, 200) << "the countdown";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}
