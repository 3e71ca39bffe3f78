#pragma once
// Scripted input: a small text format of timed pointer, key and axis events, for headless runs
// (--input FILE) and tests. Times are seconds since the script started playing.
//
//   # comments start with '#'; one command per line:
//   0.5  down 270 480        primary pointer goes down at (270, 480)
//   0.6  move 300 600 0.5    moves there, gliding over 0.5 s (no SECONDS: jumps at once)
//   1.2  up                  goes up where it is ("up X Y" moves first)
//   1.5  tap 50% 50%         down and up in the same frame
//   2.0  key down space      keys by name: space, escape, return, up, down, left, right,
//   2.1  key up space          a..z, 0..9, plus, minus, equals, f1..f12, ...
//   2.5  axis Horizontal 0.7 holds a joystick axis ("Horizontal", "Vertical") in [-1, 1]
//   4.0  axis Horizontal off gives it back to the joystick and the keys
//   5.0  focus lost          the app loses the user (as a window losing focus), "focus gained"
//                              gives them back
// "press" and "release" are other names for down and up. X and Y are pixels from the screen's
// bottom-left corner, or percentages of the screen's width and height ("25%").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace platform {

struct ScriptedEvent {
  enum class Kind { Down, Up, Move, Tap, KeyDown, KeyUp, Axis, AxisOff, Focus };
  double time = 0;
  Kind kind = Kind::Move;
  bool hasPosition = false;
  float x = 0, y = 0;
  bool xPercent = false, yPercent = false;
  float glide = 0;  // Move: seconds to get there
  KeyCode key = KeyCode::None;
  std::string axis;
  float value = 0;  // Axis: its value; Focus: 1 gained, 0 lost
  int line = 0;

  // The position in pixels for the screen's current size.
  Vector2 position() const;
};

class ScriptedInput {
 public:
  ScriptedInput() = default;
  // Null, with "input script line N: why" in *error, when a line cannot be read.
  static std::optional<ScriptedInput> parse(std::string_view text, std::string* error = nullptr);
  static std::optional<ScriptedInput> load(const std::string& path, std::string* error = nullptr);

  // In time order (lines with equal times keep their order).
  const std::vector<ScriptedEvent>& events() const { return events_; }
  // The time of the last event (and the end of its glide).
  double duration() const;

 private:
  std::vector<ScriptedEvent> events_;
};

}  // namespace platform
