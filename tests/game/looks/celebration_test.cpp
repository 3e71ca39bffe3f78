#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/looks/effects.h"
#include "match/gameManager.h"
#include "platform/render/particleSystem.h"
#include "platform/render/render.h"
#include "platform/window/window.h"
#include "support/shippedContent.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;

// A won match under a real window: the confetti over the dimmed field is as bright as its own
// colours, not darkened by the panel's dim, and the card stays over it.
TEST(Celebration, TheConfettiIsDrawnOverTheEndPanelsDim) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("confetti");
  grazers::Content content = test::shippedContent();
  for (grazers::Environment& e : content.environments) e.levelTime = 3;
  test::ShippedMatch m(content, true);
  ASSERT_TRUE(m.window);
  m.play(0);
  m.tap();
  gameManager* gm = m.gm();
  *gm->scoreBoard.find("Player") += 300;
  for (int i = 0; i < 60 * 12 && !gm->levelCompletePanel->activeInHierarchy(); ++i) m.frames(1);
  ASSERT_TRUE(gm->levelCompletePanel->activeInHierarchy());
  m.seconds(0.8f);
  const std::string file = (dir / "won.png").string();
  m.scene->system<Renderer>().requestScreenshot(file);
  m.frames(1);
  std::string err;
  Image shot = readImageFile(file, &err);
  ASSERT_FALSE(shot.empty()) << err;

  // The brightest channel at the middle of every confetti piece on the screen beside the card
  // (which covers the confetti), the middle value of them all: pieces overlap.
  auto corners = gm->levelCompletePanel->transform()
                     ->find("Card")
                     ->gameObject()
                     ->getComponent<RectTransform>()
                     ->worldCorners();
  const Vector3 lo = Camera::main()->worldToScreenPoint(corners[0]),
                hi = Camera::main()->worldToScreenPoint(corners[2]);
  std::vector<float> bright;
  for (ParticleSystem* ps : m.scene->findObjectsOfType<ParticleSystem>()) {
    if (ps->gameObject()->name.rfind("confetti", 0) != 0) continue;
    for (const ParticleSystem::Particle& p : ps->particles()) {
      Vector3 s = Camera::main()->worldToScreenPoint(ps->transform()->transformPoint(p.position));
      const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
      if (x < 0 || y < 0 || x >= shot.width || y >= shot.height || s.z <= 0) continue;
      if (s.x > lo.x - 12 && s.x < hi.x + 12 && s.y > lo.y - 12 && s.y < hi.y + 12) continue;
      Color32 c = shot.at(x, y);
      bright.push_back(std::max({c.r, c.g, c.b}) / 255.0f);
    }
  }
  ASSERT_GT(bright.size(), 20u) << "confetti on the screen";
  std::nth_element(bright.begin(), bright.begin() + bright.size() / 2, bright.end());
  const float median = bright[bright.size() / 2];
  EXPECT_GT(median, 0.8f) << "the dim would hold it near 0.6";
  if (!HasFailure())
    std::filesystem::remove_all(dir);
  else
    std::printf("screenshot in %s\n", dir.c_str());
}
