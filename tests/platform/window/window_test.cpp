/*
 * Table-driven checks of two text parsers, one for window sizes and one for key names. Each row
 * pairs an input with its expected result, and the input is streamed into the failure message to
 * show which row broke.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

TEST(WindowOptionsText, SizesParseAsWidthByHeightWithinBounds) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  // Separators may be x, X, * or a comma, with spaces allowed around the numbers. 16384 is
  // accepted and 16385 refused; 99999999999 would not fit a 32-bit int.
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
    // No accepted size can yield -1, so a write to w during a refused parse shows up.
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
  // Letter case is ignored and a key may have several names; an empty or unknown name gives None.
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
      // Compares keys, not spellings: "esc" passes if keyName returns any name that parses back to
      // Escape.
      EXPECT_EQ(keyCodeFromName(keyName(c.key)), c.key) << c.name;
    }
  }
}
