// The window tells the app when it loses the user and when it has them back, from SDL's own
// window events (pushed into SDL's queue here, as the desktop would send them). They travel with
// the input: the input system applies them at its sample, where a recording sees them, and a run
// that is not at the window drops them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/inputSystem.h"
#include "platform/scene/scene.h"
#include "platform/window/app.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

void pushFocusEvents() {
  for (Uint8 e : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                  SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MOVED}) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = e;
    SDL_PushEvent(&ev);
  }
}

}  // namespace

TEST(WindowFocus, FocusAndMinimisingReachTheAppThroughTheInput) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  WindowOptions o;
  o.hidden = true;
  std::string error;
  auto window = Window::open(o, &error);
  if (!window) GTEST_SKIP() << error;
  // What the desktop may have sent as the window opened is not ours to count.
  window->pollEvents();
  window->takeEvents();
  std::vector<bool> heard;
  auto sub = App::focusChanged().subscribe([&](bool has) { heard.push_back(has); });

  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  in.useWindow(*window);
  pushFocusEvents();
  window->pollEvents();
  EXPECT_TRUE(heard.empty()) << "not before the input's sample";
  in.sampleInput();
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
  std::vector<bool> applied;
  for (const InputEvent& e : in.appliedEvents())
    if (e.kind == InputEvent::Kind::Focus) applied.push_back(e.down);
  EXPECT_EQ(applied, heard) << "what a recording of the frame keeps";

  // A run played by a program drops the window's, and still takes its own.
  heard.clear();
  in.windowFocus = false;
  pushFocusEvents();
  in.focus(false);
  in.sampleInput();
  EXPECT_EQ(heard, (std::vector<bool>{false}));
}
