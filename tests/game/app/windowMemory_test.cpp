// The window on a desktop: the size and full-screen state a player leaves are the next run's,
// and the start menu keeps its layout, and answers the pointer, through resizes and full screen.
#include "game/app/windowMemory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "menu/StartMenu.h"
#include "platform/render/image.h"
#include "platform/storage/storage.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

using namespace platform;

TEST(WindowMemory, TheKeptSizeAndFullScreenComeBackUnlessTheCommandLineSaysOtherwise) {
  struct Case {
    const char* name;
    int keptW, keptH, keptFull;  // -1: nothing kept
    bool sizeGiven, fullscreenGiven;
    int w, h;
    bool full;
  };
  const Case cases[] = {
      {"nothing kept", -1, -1, -1, false, false, 540, 960, false},
      {"kept size and full screen", 800, 600, 1, false, false, 800, 600, true},
      {"kept windowed", 800, 600, 0, false, false, 800, 600, false},
      {"--size wins", 800, 600, 0, true, false, 540, 960, false},
      {"--fullscreen wins", 800, 600, 0, false, true, 800, 600, true},
      {"a kept size out of range", 20, 600, -1, false, false, 540, 960, false},
      {"a huge kept size", 800, 99999, -1, false, false, 540, 960, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    if (c.keptW >= 0) store.setInt("windowWidth", c.keptW);
    if (c.keptH >= 0) store.setInt("windowHeight", c.keptH);
    if (c.keptFull >= 0) store.setInt("windowFullscreen", c.keptFull);
    WindowOptions o;
    o.fullscreen = c.fullscreenGiven;
    grazers::WindowMemory(store).recall(o, c.sizeGiven, c.fullscreenGiven);
    EXPECT_EQ(o.width, c.w);
    EXPECT_EQ(o.height, c.h);
    EXPECT_EQ(o.fullscreen, c.full);
  }
}

TEST(WindowMemory, KeepsWhatThePlayerChangedAndNothingElse) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "needs a display";
  MemoryStore store;
  grazers::WindowMemory memory(store);
  WindowOptions o;
  o.hidden = true;
  memory.recall(o, true, false);
  std::string err;
  auto w = Window::open(o, &err);
  ASSERT_TRUE(w) << err;
  memory.keep(*w);
  EXPECT_TRUE(store.keys().empty()) << "an untouched window leaves the store alone";

  ASSERT_TRUE(w->setSize(700, 500));
  w->setFullscreen(true);
  memory.keep(*w);
  // Full screen keeps the size it goes back to, not the display's.
  EXPECT_EQ(store.getInt("windowWidth"), 700);
  EXPECT_EQ(store.getInt("windowHeight"), 500);
  EXPECT_EQ(store.getInt("windowFullscreen"), 1);
}

namespace {

// What the start menu shows where its play button is: the button lies wholly on the screen and
// its middle is the button's green.
void expectPlayButtonShown(test::ShippedMatch& m, const std::filesystem::path& dir,
                           const std::string& shape) {
  SCOPED_TRACE(shape);
  m.frames(3);
  ASSERT_EQ(Screen::width(), m.window->drawableWidth());
  auto* menu = m.scene->findObjectOfType<StartMenu>();
  ASSERT_TRUE(menu && menu->playButton);
  auto c = menu->playButton->getComponent<RectTransform>()->worldCorners();
  Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
  EXPECT_GE(std::min(a.x, b.x), 0);
  EXPECT_GE(std::min(a.y, b.y), 0);
  EXPECT_LE(std::max(a.x, b.x), Screen::width());
  EXPECT_LE(std::max(a.y, b.y), Screen::height());
  // Readable: at least a finger's width on any of these shapes.
  EXPECT_GT(std::abs(b.x - a.x), 100);
  Image frame = m.scene->system<Renderer>().readFrame();
  ASSERT_EQ(frame.width, Screen::width());
  Color32 mid = frame.at(static_cast<int>((a.x + b.x) / 2), static_cast<int>((a.y + b.y) / 2));
  EXPECT_GT(mid.g, mid.r + 60) << "green under the button's middle";
  EXPECT_GT(mid.g, mid.b + 60);
  writePng((dir / (shape + ".png")).string(), frame);
}

}  // namespace

TEST(DesktopWindow, TheMenuKeepsItsLayoutThroughResizesAndFullScreen) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "needs a display";
  test::ShippedMatch m(test::shippedContent(), true);
  // A shown window: a hidden one keeps its size in full screen.
  m.window.reset();
  std::string err;
  m.window = Window::open(WindowOptions{}, &err);
  ASSERT_TRUE(m.window && m.scene->system<Renderer>().useWindow(*m.window, &err)) << err;
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  auto dir = test::makeTempDir("resize");
  expectPlayButtonShown(m, dir, "1-portrait");
  ASSERT_TRUE(m.window->setSize(960, 540));
  expectPlayButtonShown(m, dir, "2-landscape");
  m.window->toggleFullscreen();
  ASSERT_TRUE(m.window->fullscreen());
  EXPECT_EQ(Screen::width(), desktop.w);
  EXPECT_EQ(Screen::height(), desktop.h);
  expectPlayButtonShown(m, dir, "3-fullscreen");
  m.window->toggleFullscreen();
  EXPECT_EQ(m.window->width(), 960);
  expectPlayButtonShown(m, dir, "4-back");
  ASSERT_TRUE(m.window->setSize(320, 1000));
  expectPlayButtonShown(m, dir, "5-narrow");

  // The pointer still lands where the button shows.
  auto* menu = m.scene->findObjectOfType<StartMenu>();
  auto c = menu->playButton->getComponent<RectTransform>()->worldCorners();
  Vector3 a = Camera::main()->worldToScreenPoint(c[0]), b = Camera::main()->worldToScreenPoint(c[2]);
  Vector2 at{(a.x + b.x) / 2, (a.y + b.y) / 2};
  m.input().pointerDown(at);
  m.frames(3);
  m.input().pointerUp(at);
  m.frames(2);
  EXPECT_TRUE(menu->loadingPanel->activeInHierarchy()) << "play was pressed";
  if (!::testing::Test::HasFailure() && !std::getenv("GRAZERS_KEEP_SCREENSHOTS"))
    std::filesystem::remove_all(dir);
  else
    std::printf("screenshots in %s\n", dir.c_str());
}
