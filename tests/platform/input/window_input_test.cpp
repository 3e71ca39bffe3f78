#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/window/screen.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

using namespace platform;

// Events from a real SDL window arrive as pixels from the bottom-left, touches included.
TEST(WindowInput, MouseKeysAndTouchesFromTheWindowReachTheInputSystem) {
  Time::reset();
  Screen::reset();
  static bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 &&
                     SDL_GL_LoadLibrary(nullptr) == 0;  // keep the driver loaded until exit
  (void)held;
  WindowOptions o;
  o.hidden = true;
  std::string err;
  auto window = Window::open(o, &err);
  if (!window && !Window::displayAvailable()) GTEST_SKIP() << "no display and no offscreen window: " << err;
  ASSERT_TRUE(window) << err;
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  in.useWindow(*window);
  Uint32 id = 0;
  for (Uint32 i = 1; i < 64 && !id; ++i)
    if (SDL_GetWindowFromID(i)) id = i;

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 100;
  e.button.y = 60;  // from the top
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = id;
  k.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&k);
  in.sampleInput();
  EXPECT_TRUE(in.getMouseButtonDown(0));
  float scale = static_cast<float>(window->drawableWidth()) / window->width();
  EXPECT_NEAR(in.mousePosition().x, 100 * scale, 1e-3f);
  EXPECT_NEAR(in.mousePosition().y, window->drawableHeight() - 60 * scale, 1e-3f)
      << "y counts up from the bottom";
  EXPECT_TRUE(in.getKeyDown(KeyCode::Space));

  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 3;
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.75f;
  SDL_PushEvent(&f);
  in.sampleInput();
  EXPECT_TRUE(in.getMouseButtonUp(0));
  EXPECT_TRUE(in.getMouseButtonDown(0)) << "the finger became the primary pointer in the same frame";
  EXPECT_NEAR(in.mousePosition().x, 0.25f * window->drawableWidth(), 1e-2f);
  EXPECT_NEAR(in.mousePosition().y, 0.25f * window->drawableHeight(), 1e-2f);
  window.reset();
  in.sampleInput();  // the window is gone: nothing to read, nothing dangles
  EXPECT_FALSE(in.getMouseButtonDown(0));
}
