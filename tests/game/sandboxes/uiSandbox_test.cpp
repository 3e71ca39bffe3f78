/*
 * Checks the drawn UI by its pixels: the program renders the scene to a PNG, and the same scene is
 * built again headless to learn where each element should lie. Those rectangles limit the pixel
 * counting, and small colour tests tell text, outline, bar and model apart. The two builds must
 * agree on screen size, or the rectangles would point at the wrong pixels.
 */
#include "game/sandboxes/uiSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/playScreenshot.h"
#include "support/tempDir.h"

using namespace platform;

namespace {

struct ScreenRect {
  int x0, y0, x1, y1;  // pixels, bottom-left origin, inclusive-exclusive
};

// Where the sandbox's elements lie on the screen: the same scene, built headless.
std::map<std::string, ScreenRect> elementRects(const std::vector<std::string>& paths) {
  Screen::reset();
  Scene scene;
  scene.build([&] { grazers::buildUiSandbox(scene); });
  // No frame runs here, so the layout has to be worked out before the corners are read.
  scene.system<UiSystem>().layoutNow();
  std::map<std::string, ScreenRect> out;
  for (const std::string& p : paths) {
    GameObject* go = scene.find("Canvas/" + p);
    // A path that isn't found is left out of the map; the caller notices by the map's size.
    if (!go) continue;
    auto corners = go->getComponent<RectTransform>()->worldCorners();
    // Corners 0 and 2 are diagonal opposites, lower left and upper right, enough for an upright
    // rectangle.
    Vector3 a = Camera::main()->worldToScreenPoint(corners[0]),
            b = Camera::main()->worldToScreenPoint(corners[2]);
    out[p] = {static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
              static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))};
  }
  return out;
}

// Nothing is clipped here, so the rectangle must lie within the image.
template <class Pred>
int count(const Image& img, const ScreenRect& r, Pred p) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) n += p(img.at(x, y)) ? 1 : 0;
  return n;
}

// The horizontal extent of the pixels that pass p.
int inkWidth(const Image& img, const ScreenRect& r, bool (*p)(Color32)) {
  // The bounds start inverted: with x0 = 10, x1 = 50 and no matching pixel the result is 9 - 50 +
  // 1 = -40, which fails a minimum-width check.
  int lo = r.x1, hi = r.x0 - 1;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      if (p(img.at(x, y))) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return hi - lo + 1;
}

bool whiteInk(Color32 c) { return c.r > 170 && c.g > 170 && c.b > 170; }
bool magenta(Color32 c) { return c.r > 190 && c.g < 100 && c.b > 100; }
bool cyan(Color32 c) { return c.r < 120 && c.g > 170 && c.b > 200; }
bool orange(Color32 c) { return c.r > 150 && c.r - c.g > 50 && c.g > 50 && c.b < 90; }

}  // namespace

// ./play --scene ui under a real window, with two clicks and a held joystick; its PNG read back.
TEST(UiSandbox, ScreenshotShowsBoldOutlineFillAndTheModelInPlace) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  auto dir = test::makeTempDir("uisandbox");
  std::string err;
  Image shot = test::playScreenshot(std::string("--scene ui --dt 0.0166667 --input ") + GRAZERS_SOURCE_DIR +
                                        "/tests/game/sandboxes/ui_clicks.txt",
                                    "1.5", dir, &err);
  ASSERT_FALSE(shot.empty()) << err;
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);

  auto rects = elementRects({"Panel/Regular", "Panel/Bold", "Panel/Outlined", "Panel/TimerBar/Fill",
                             "Panel/Rows/Player/MyAnimalIcon", "Panel/Rows/Rex/MyAnimalIcon"});
  // Must come before the lookups below, since operator[] would quietly add an empty rectangle for
  // a missing path.
  ASSERT_EQ(rects.size(), 6u);

  int regular = inkWidth(shot, rects["Panel/Regular"], whiteInk);
  int bold = inkWidth(shot, rects["Panel/Bold"], whiteInk);
  EXPECT_GT(regular, 40) << "the regular share is drawn";
  // Bold must be over 5% wider: a regular width of 100 needs at least 106.
  EXPECT_GT(bold, regular + regular / 20) << "the bold share is wider: " << bold << " vs " << regular;

  const ScreenRect& o = rects["Panel/Outlined"];
  int ring = count(shot, o, magenta), face = count(shot, o, whiteInk);
  EXPECT_GT(ring, 300) << "the outline colour shows around the glyphs";
  EXPECT_GT(face, 300) << "and the face inside it";
  // Every face pixel row of the label has outline pixels beside it.
  int rowsWithFace = 0, rowsWithBoth = 0;
  for (int y = o.y0; y < o.y1; ++y) {
    bool f = false, m = false;
    for (int x = o.x0; x < o.x1; ++x) {
      f |= whiteInk(shot.at(x, y));
      m |= magenta(shot.at(x, y));
    }
    rowsWithFace += f;
    rowsWithBoth += f && m;
  }
  // Rows without face pixels count in neither total, so equality means each row with face also has
  // outline colour somewhere in it.
  EXPECT_EQ(rowsWithBoth, rowsWithFace);

  const ScreenRect& bar = rects["Panel/TimerBar/Fill"];
  // One row through the middle is enough; the cyan share of the full rectangle's width is the
  // fill.
  int mid = (bar.y0 + bar.y1) / 2, filled = 0;
  for (int x = bar.x0; x < bar.x1; ++x) filled += cyan(shot.at(x, mid)) ? 1 : 0;
  EXPECT_NEAR(static_cast<float>(filled) / (bar.x1 - bar.x0), grazers::uiSandboxTimerFill, 0.02f);

  int inIcon = count(shot, rects["Panel/Rows/Player/MyAnimalIcon"], orange);
  int inOther = count(shot, rects["Panel/Rows/Rex/MyAnimalIcon"], orange);
  const ScreenRect& icon = rects["Panel/Rows/Player/MyAnimalIcon"];
  // The widened box contains the icon, so equal counts mean its 10-pixel margin holds no orange.
  ScreenRect around{icon.x0 - 10, icon.y0 - 10, icon.x1 + 10, icon.y1 + 10};
  EXPECT_GT(inIcon, 300) << "the model is drawn inside its element";
  EXPECT_EQ(count(shot, around, orange), inIcon) << "and nowhere around it";
  EXPECT_EQ(inOther, 0);
  std::filesystem::remove_all(dir);
}
