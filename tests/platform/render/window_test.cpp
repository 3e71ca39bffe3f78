#include <SDL.h>

#include "glFixture.h"

using namespace platform;
using test::GlTest;

namespace {
class QuitRecorder : public Behaviour {
 public:
  int* quits = nullptr;
  void onApplicationQuit() override { ++*quits; }
};
}  // namespace

TEST(WindowOptionsText, SizesParseAsWidthByHeightWithinBounds) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  const std::vector<Case> cases = {
      {"540x960", true, 540, 960},
      {"1080X1920", true, 1080, 1920},
      {" 720 x 1280 ", true, 720, 1280},
      {"800*600", true, 800, 600},
      {"1,1", true, 1, 1},
      {"16384x16384", true, 16384, 16384},
      {"0x960", false, 0, 0},
      {"540x", false, 0, 0},
      {"x960", false, 0, 0},
      {"540", false, 0, 0},
      {"-540x960", false, 0, 0},
      {"540x960x3", false, 0, 0},
      {"16385x100", false, 0, 0},
      {"abcxdef", false, 0, 0},
      {"99999999999x1", false, 0, 0},
  };
  for (const auto& c : cases) {
    int w = -1, h = -1;
    EXPECT_EQ(parseWindowSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    } else {
      EXPECT_EQ(w, -1) << "a refused size leaves the values alone: " << c.text;
    }
  }
}

TEST(WindowOptionsText, KeyNamesRoundTrip) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  const std::vector<Case> cases = {{"space", KeyCode::Space},
                                   {"Escape", KeyCode::Escape},
                                   {"esc", KeyCode::Escape},
                                   {"UP", KeyCode::UpArrow},
                                   {"leftarrow", KeyCode::LeftArrow},
                                   {"w", KeyCode::W},
                                   {"D", KeyCode::D},
                                   {"7", KeyCode::Alpha7},
                                   {"+", KeyCode::Plus},
                                   {"minus", KeyCode::Minus},
                                   {"f12", KeyCode::F12},
                                   {"f13", KeyCode::None},
                                   {"", KeyCode::None},
                                   {"banana", KeyCode::None}};
  for (const auto& c : cases) {
    EXPECT_EQ(keyCodeFromName(c.name), c.key) << c.name;
    if (c.key != KeyCode::None) {
      EXPECT_EQ(keyCodeFromName(keyName(c.key)), c.key) << c.name;
    }
  }
}

using WindowTest = GlTest;

TEST_F(WindowTest, OpensPortraitByDefaultAndKeepsTheScreenSizeCurrent) {
  OPEN_GL_OR_SKIP();
  EXPECT_EQ(window->width(), 540);
  EXPECT_EQ(window->height(), 960);
  EXPECT_EQ(Screen::width(), window->drawableWidth());
  EXPECT_EQ(Screen::height(), window->drawableHeight());
  EXPECT_GE(window->drawableWidth(), 540) << "high-DPI displays give more pixels, never fewer";
  LogCapture log;
  EXPECT_FALSE(window->setSize(0, 100));
  EXPECT_TRUE(log.contains("out of range"));
  ASSERT_TRUE(window->setSize(300, 400));
  EXPECT_EQ(Screen::width(), window->drawableWidth());
  EXPECT_EQ(Screen::height(), window->drawableHeight());

  // Frames follow a new size: the renderer draws (and reads back) at the screen's size.
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  ASSERT_TRUE(r.useWindow(*window));
  r.render();
  Image img = r.readFrame();
  EXPECT_EQ(img.width, Screen::width());
  EXPECT_EQ(img.height, Screen::height());

  // Fullscreen takes the display's size and gives the windowed size back afterwards.
  window->setFullscreen(true);
  EXPECT_TRUE(window->fullscreen());
  EXPECT_TRUE(Screen::fullScreen());
  EXPECT_EQ(Screen::width(), window->drawableWidth());
  window->setFullscreen(false);
  EXPECT_FALSE(window->fullscreen());
  EXPECT_FALSE(Screen::fullScreen());

  std::string err;
  WindowOptions bad;
  bad.width = 0;
  EXPECT_FALSE(Window::open(bad, &err));
  EXPECT_NE(err.find("out of range"), std::string::npos) << err;
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunAndRunsTheQuitHooks) {
  OPEN_GL_OR_SKIP();
  int quits = 0;
  {
    Scene scene;
    Runtime loop(scene, /*headless=*/false);
    ASSERT_TRUE(scene.system<Renderer>().useWindow(*window));
    scene.createObject("app")->addComponent<QuitRecorder>()->quits = &quits;
    auto sub = window->quitOnClose(loop);
    loop.runFrames(3, 1.0f / 60);
    EXPECT_FALSE(loop.quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    loop.run(600, 1.0f / 60);  // stops at the close, long before the limit
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_TRUE(window->closeRequested());
    EXPECT_LT(Time::frameCount(), 10);
    loop.applicationQuit();
    EXPECT_EQ(quits, 1);
  }
  // The window can go before or after the scene: whichever goes first, nothing dangles.
  Scene scene;
  ASSERT_TRUE(scene.system<Renderer>().useWindow(*window));
  scene.createObject("cell")->addComponent<MeshFilter>(test::cellMesh(0, 0));
  scene.findObjectOfType<MeshFilter>()->gameObject()->addComponent<MeshRenderer>(
      std::make_shared<Material>());
  scene.createObject("cam")->addComponent<Camera>();
  scene.system<Renderer>().render();
  window.reset();
  EXPECT_EQ(scene.system<Renderer>().window(), nullptr);
  scene.system<Renderer>().render();  // now on the null backend
  EXPECT_EQ(scene.system<Renderer>().backend().name(), "null");
  EXPECT_EQ(scene.system<Renderer>().stats().drawCalls, 1);
}
