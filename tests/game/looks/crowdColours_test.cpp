#include "game/looks/crowdColours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "field/cutter.h"
#include "field/soilChunk.h"
#include "match/gameManager.h"
#include "platform/render/render.h"
#include "platform/window/window.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;
using namespace grazers;

namespace {

using Vec3 = std::array<double, 3>;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Vec3 lab(Vec3 rgb) {
  const double X = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.9505;
  const double Y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double Z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.089;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

// The colour as seen with a full deficiency (Machado, Oliveira and Fernandes 2009), in CIELAB.
Vec3 seen(Color c, const double (&m)[3][3]) {
  const Vec3 l{linear(c.r), linear(c.g), linear(c.b)};
  Vec3 out{};
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2], 0.0, 1.0);
  return lab(out);
}

double relativeLuminance(Color c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace

// Every pair of crowd colours stays apart for normal sight and the three common deficiencies,
// and each reads at 4.5:1 or better on the board's dark rows.
TEST(CrowdColours, StayApartForColourBlindEyesAndReadOnTheRows) {
  struct Sight {
    const char* name;
    double m[3][3];
  } const sights[] = {
      {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"red-blind",
       {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
      {"green-blind",
       {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
      {"blue-blind",
       {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
  };
  for (const Sight& s : sights) {
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        Vec3 x = seen(crowdColour(a), s.m), y = seen(crowdColour(b), s.m);
        double d = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
        EXPECT_GT(d, 30) << s.name << ": crowds " << a << " and " << b;
      }
  }
  // The darkest the rows get: the board's row colour at full opacity.
  const Color row = Color32{30, 30, 40, 255}.toColor();
  for (int k = 0; k < 4; ++k)
    EXPECT_GE((relativeLuminance(crowdColour(k)) + 0.05) / (relativeLuminance(row) + 0.05), 4.5) << k;
  EXPECT_EQ(crowdColour(4), crowdColour(0));
  EXPECT_EQ(crowdColour(-1), crowdColour(3));
}

// In a drawn match the user's claims carry its colour on the screen and the untouched grass
// none: the chunks the user claimed lean to its yellow, every other chunk keeps its green.
TEST(CrowdColours, AClaimedChunkShowsItsOwnersTintOnTheScreen) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("crowdtint");
  test::ShippedMatch m(test::shippedContent(), true);
  ASSERT_TRUE(m.window);
  m.play(0);
  m.tap();
  m.input().pointerDown({270, 250});
  for (int i = 0; i < 240; ++i) {
    float a = static_cast<float>(i) * 0.03f;
    m.input().pointerMove({270 + 80 * std::cos(a), 250 + 80 * std::sin(a)});
    m.frames(1);
  }
  m.input().pointerUp({270, 250});
  m.scene->system<Renderer>().requestScreenshot((dir / "tint.png").string());
  m.frames(1);
  std::string err;
  Image shot = readImageFile((dir / "tint.png").string(), &err);
  ASSERT_FALSE(shot.empty()) << err;

  gameManager* gm = m.gm();
  const int user = gm->scoreBoard.indexOf("Player");
  ASSERT_EQ(user, 0);
  // The pixel at the middle of every surface triangle on the screen, by the chunk's owner.
  struct Tally {
    double warmth = 0;  // red less green: yellow grass is warmer than green
    int n = 0;
  } owned, untouched;
  int tintedByUser = 0, tintedWrongly = 0;
  for (soilChunk* c : m.scene->findObjectsOfType<soilChunk>()) {
    if (!c->gameObject()->activeInHierarchy() || !c->mesh) continue;
    const bool mine = c->claimed && c->tint() == crowdColour(user);
    if (mine) ++tintedByUser;
    if (!c->claimed && c->tint() != Color::white()) ++tintedWrongly;
    if (c->claimed && !mine) continue;
    const auto& v = c->mesh->vertices();
    const auto& t = c->mesh->triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      Vector3 mid = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f;
      Vector3 p = Camera::main()->worldToScreenPoint(c->transform()->transformPoint(mid));
      int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      // Clear of the board and the bar at the top, and of the joystick's ring.
      if (x < 4 || y < 4 || x >= shot.width - 4 || y >= shot.height - 400 || p.z <= 0) continue;
      Color32 px = shot.at(x, y);
      Tally& into = mine ? owned : untouched;
      into.warmth += static_cast<double>(px.r) - px.g;
      ++into.n;
    }
  }
  EXPECT_GT(tintedByUser, 20) << "the user's claims carry its colour";
  EXPECT_EQ(tintedWrongly, 0) << "an unclaimed chunk (or a new piece of one) carries none";
  ASSERT_GT(owned.n, 50);
  ASSERT_GT(untouched.n, 50);
  EXPECT_GT(owned.warmth / owned.n, untouched.warmth / untouched.n + 25)
      << "owned " << owned.warmth / owned.n << ", untouched " << untouched.warmth / untouched.n;
  if (!HasFailure()) std::filesystem::remove_all(dir);
}
