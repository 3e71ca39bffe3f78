// The window tells the app when it loses the user and when it has them back, from SDL's own
// window events (pushed into SDL's queue here, as the desktop would send them).
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/app.h"
#include "platform/window/window.h"

using namespace platform;

TEST(WindowFocus, FocusAndMinimisingReachTheApp) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  WindowOptions o;
  o.hidden = true;
  std::string error;
  auto window = Window::open(o, &error);
  if (!window) GTEST_SKIP() << error;
  std::vector<bool> heard;
  auto sub = App::focusChanged().subscribe([&](bool has) { heard.push_back(has); });
  for (Uint8 e : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                  SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MOVED}) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = e;
    SDL_PushEvent(&ev);
  }
  window->pollEvents();
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
}
