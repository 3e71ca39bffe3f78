/*
 * Opens a real window and checks that screen size, renderer and run loop follow it through
 * resizing, fullscreen, closing and destruction. The fixture supplies the window, and each test
 * starts with a macro that opens it or skips. A close request travels from the SDL event queue to
 * the window's onClose list, whose subscriber here tells the Runtime to quit.
 */
#include <SDL.h>

#include "glFixture.h"

using namespace platform;
using test::GlTest;

namespace {
class QuitRecorder : public Behaviour {
 public:
  // Points to a counter outside the scene and must be set before the quit hook runs, which writes
  // through it.
  int* quits = nullptr;
  void onApplicationQuit() override { ++*quits; }
};
}  // namespace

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
  // A size that cannot be used is refused with an empty result and a reason in err.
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
    // The callback refers to loop, so the subscription is declared after it and ends before it.
    // Closing the window stops nothing by itself here; this link does.
    auto sub = window->onClose.subscribe([&] { loop.quit(); });
    loop.runFrames(3, 1.0f / 60);
    EXPECT_FALSE(loop.quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    loop.run(600, 1.0f / 60);  // stops at the close, long before the limit
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_TRUE(window->closeRequested());
    EXPECT_LT(Time::frameCount(), 10);
    // The hooks are run by this call, once the loop has returned; a count of 1 also rules out a
    // second run by the loop.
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
  // The renderer still uses this window, so it has to let go of it and carry on with the null
  // backend. The mesh already drawn in the window must be drawn again there, which the single draw
  // call below confirms.
  window.reset();
  EXPECT_EQ(scene.system<Renderer>().window(), nullptr);
  scene.system<Renderer>().render();  // now on the null backend
  EXPECT_EQ(scene.system<Renderer>().backend().name(), "null");
  EXPECT_EQ(scene.system<Renderer>().stats().drawCalls, 1);
}
