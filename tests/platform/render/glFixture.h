#pragma once
// A real OpenGL context for the tests that look at pixels. Under Xvfb (as ./check runs them)
// the context is Mesa's software renderer; the tests skip only when there is no display at all.
#include <SDL.h>
#include <gtest/gtest.h>

#include "renderFixture.h"

namespace test {

struct GlTest : RenderTest {
  std::unique_ptr<platform::Window> window;

  // Opens a hidden window; the test is skipped only when no display exists.
  // Asked once per run, so a skip and an open always agree.
  static bool displayThere() {
    static const bool there = platform::Window::displayAvailable();
    return there;
  }
  bool open(platform::WindowOptions o = {}) {
    if (!displayThere()) return false;
    // Hold the display for the whole test run: if the last window's close unloaded Mesa's driver,
    // the driver's process-lifetime allocations would be reported as leaks from an unknown
    // module, where the sanitizer's suppressions for the driver cannot match them.
    static bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)held;
    o.hidden = true;
    std::string err;
    window = platform::Window::open(o, &err);
    EXPECT_TRUE(window) << "a display is there but the window did not open: " << err;
    return window != nullptr;
  }
  void TearDown() override { window.reset(); }
};

#define OPEN_GL_OR_SKIP(...)                                                        \
  do {                                                                              \
    if (!displayThere()) GTEST_SKIP() << "no display to open an OpenGL context on"; \
    ASSERT_TRUE(open(__VA_ARGS__));                                                 \
  } while (0)

inline bool near(platform::Color32 a, platform::Color32 b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
inline bool grassy(platform::Color32 c) { return c.g > c.r + 20 && c.g > c.b + 20; }
inline std::string str(platform::Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

}  // namespace test
