#pragma once
// A real OpenGL context for the tests that look at pixels. Under Xvfb (as ./check runs them)
// the context is Mesa's software renderer; the tests skip only when there is no display at all.
#include <SDL.h>
#include <gtest/gtest.h>

#include "renderFixture.h"

namespace test {

struct GlTest : RenderTest {
  std::unique_ptr<platform::Window> window;
  std::string why;

  enum class Gl { Open, Skip, Fail };
  // Opens a hidden window (SDL falls back to an offscreen OpenGL context when no display is
  // named). The test skips only when that fails with no display named; a named display that
  // cannot be used is a failure.
  Gl open(platform::WindowOptions o = {}) {
    // Hold SDL's video and its GL library for the whole test run: if the last window's close
    // unloaded Mesa's driver, the driver's process-lifetime allocations would be reported as
    // leaks from an unknown module, where the sanitizer's suppressions cannot match them.
    static bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
    o.hidden = true;
    window = platform::Window::open(o, &why);
    if (window) return Gl::Open;
    if (!platform::Window::displayAvailable()) return Gl::Skip;
    ADD_FAILURE() << "a display is named but the window did not open: " << why;
    return Gl::Fail;
  }
  void TearDown() override { window.reset(); }
};

#define OPEN_GL_OR_SKIP(...)                                                               \
  do {                                                                                     \
    auto opened = open(__VA_ARGS__);                                                       \
    if (opened == Gl::Skip) GTEST_SKIP() << "no display and no offscreen OpenGL: " << why; \
    ASSERT_EQ(opened, Gl::Open);                                                           \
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
