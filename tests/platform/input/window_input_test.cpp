#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"

using namespace platform;

namespace {

// A hidden window on a fresh clock and screen; null (with err) when none can open.
std::unique_ptr<Window> openHiddenWindow(std::string& err) {
  Time::reset();
  Screen::reset();
  static bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 &&
                     SDL_GL_LoadLibrary(nullptr) == 0;  // keep the driver loaded until exit
  (void)held;
  WindowOptions o;
  o.hidden = true;
  return Window::open(o, &err);
}

// The SDL id of the open window, for the events pushed at it.
Uint32 windowId() {
  for (Uint32 i = 1; i < 64; ++i)
    if (SDL_GetWindowFromID(i)) return i;
  return 0;
}

}  // namespace

// Events from a real SDL window arrive as pixels from the bottom-left, touches included.
TEST(WindowInput, MouseKeysAndTouchesFromTheWindowReachTheInputSystem) {
  std::string err;
  auto window = openHiddenWindow(err);
  if (!window && !Window::displayAvailable()) GTEST_SKIP() << "no display and no offscreen window: " << err;
  ASSERT_TRUE(window) << err;
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  in.useWindow(*window);
  const Uint32 id = windowId();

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

// A playing script owns the pointer: the window's own pointer events (the system sends one when
// the window appears under the cursor) are dropped until it ends, its keys still arrive.
TEST(WindowInput, APlayingScriptOwnsThePointer) {
  std::string err;
  auto window = openHiddenWindow(err);
  if (!window && !Window::displayAvailable()) GTEST_SKIP() << "no display and no offscreen window: " << err;
  ASSERT_TRUE(window) << err;
  Scene scene;
  Runtime loop(scene, true);
  InputSystem& in = scene.system<InputSystem>();
  in.useWindow(*window);
  const Uint32 id = windowId();
  auto push = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = id;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  auto script = ScriptedInput::parse("0 down 100 100\n0 move 100 300 0.5\n0.5 up\n", &err);
  ASSERT_TRUE(script) << err;
  in.play(std::move(*script));
  loop.runFrames(3, 0.1f);
  push(SDL_MOUSEMOTION, 10, 10);
  push(SDL_MOUSEBUTTONUP, 10, 10);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = id;
  k.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&k);
  loop.runFrames(1, 0.1f);
  EXPECT_TRUE(in.getMouseButton(0)) << "the script's press holds";
  EXPECT_NEAR(in.mousePosition().x, 100, 1e-3f);
  EXPECT_NEAR(in.mousePosition().y, 100 + 200 * 0.4f / 0.5f, 1e-2f) << "on the script's glide";
  EXPECT_TRUE(in.getKeyDown(KeyCode::Space));
  loop.runFrames(3, 0.1f);
  EXPECT_FALSE(in.playing());
  push(SDL_MOUSEMOTION, 10, 10);
  loop.runFrames(1, 0.1f);
  EXPECT_NEAR(in.mousePosition().x, 10 * static_cast<float>(window->drawableWidth()) / window->width(), 1e-3f)
      << "the window's pointer is back once the script has ended";
}
