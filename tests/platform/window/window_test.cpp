/*
 * Covers turning option text into sizes and key codes, and switching a live window in and out of
 * full screen. The two text tests call plain functions and need no display. The full-screen test
 * opens a window, puts key events into SDL's queue and lets pollEvents() act on them, then
 * compares the window, the global Screen, the change notifications and the events left for the
 * game.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

TEST(WindowOptionsText, SizesParseAsWidthByHeightWithinBounds) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  // Accepted separators are x, X, * and a comma, with spaces allowed around the numbers. Each side
  // must be from 1 to 16384 inclusive, so 16385 is refused; 99999999999 would not even fit a
  // 32-bit int.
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
    // Reset for every case to a value no accepted size can produce, so a write made before a
    // refusal shows up.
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
  // Case does not matter, and one key may have several names: "esc" and "Escape" both give Escape.
  // Function keys stop being recognised at f13, and unknown or empty names give None.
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
    // The round trip is from key to name to key, so keyName may spell it differently from the
    // input. None is left out because it marks a failed lookup.
    if (c.key != KeyCode::None) {
      EXPECT_EQ(keyCodeFromName(keyName(c.key)), c.key) << c.name;
    }
  }
}

namespace {

// Queues a key down and its key up. The modifier travels inside the event, and SDL copies each
// event on push, so the local can go; nothing reacts until the window polls.
void pressKey(SDL_Keycode key, Uint16 mod) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
}

}  // namespace

// F11 and Alt+Enter flip full screen whenever they come, the screen follows, and the window goes
// back to the size it had; the keys themselves reach no game, other keys still do.
TEST(WindowFullscreen, TheKeysToggleItAndTheWindowedSizeComesBack) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "needs a display";
  WindowOptions o;
  o.width = 400;
  o.height = 700;
  std::string err;
  auto w = Window::open(o, &err);
  ASSERT_TRUE(w) << err;
  std::vector<bool> changes;
  auto sub = w->onFullscreenChanged.subscribe([&](bool on) { changes.push_back(on); });
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);

  struct Step {
    SDL_Keycode key;
    Uint16 mod;
    bool fullscreen;
  };
  // The steps build on each other: each starts in the mode the last one left, so reordering them
  // changes the expected values. The final Return has no Alt and must leave the window as it is.
  const Step steps[] = {{SDLK_F11, 0, true},
                        {SDLK_F11, 0, false},
                        {SDLK_RETURN, KMOD_LALT, true},
                        {SDLK_KP_ENTER, KMOD_RALT, false},
                        {SDLK_RETURN, 0, false}};
  for (const Step& s : steps) {
    pressKey(s.key, s.mod);
    // Several polls, so that window events which arrive only after the switch can be taken in
    // before the sizes are checked.
    for (int i = 0; i < 5; ++i) w->pollEvents();
    SCOPED_TRACE(SDL_GetKeyName(s.key));
    EXPECT_EQ(w->fullscreen(), s.fullscreen);
    EXPECT_EQ(Screen::fullScreen(), s.fullscreen);
    if (s.fullscreen) {
      EXPECT_EQ(Screen::width(), desktop.w);
      EXPECT_EQ(Screen::height(), desktop.h);
    } else {
      EXPECT_EQ(w->width(), 400);
      EXPECT_EQ(w->height(), 700);
      // Compared with the drawable width, not 400, because a high-density display can have more
      // pixels than window units.
      EXPECT_EQ(Screen::width(), w->drawableWidth());
    }
  }
  // Five steps but four entries: the plain Return changes nothing, so it must not notify.
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
  // Only the plain Return came through as a key.
  std::vector<KeyCode> keys;
  // Other kinds of window event may be waiting as well, so only key events are kept; the two
  // expected Returns are one press and its release.
  for (const WindowEvent& e : w->takeEvents())
    if (e.kind == WindowEvent::Kind::KeyDown || e.kind == WindowEvent::Kind::KeyUp) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Return, KeyCode::Return}));
}
