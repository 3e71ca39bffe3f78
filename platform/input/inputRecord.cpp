/*
 * Turns recorded frames into text and back, and does the recording and the replay. The recorder
 * adds one frame per input sample, encodeFrames writes the frames as lines, decodeFrames reads
 * them back strictly, and playback hands out their events in order. putEvent and parseEvent are
 * the two halves of one format, so a new event kind or letter has to go into both.
 */
#include "platform/input/inputRecord.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/time.h"
#include "platform/window/screen.h"

namespace platform {

namespace {

// Nine significant digits give a float back bit for bit.
void putFloat(std::string& out, float v) {
  // The longest result, such as -1.17549435e-38, has 15 characters, so 32 never cuts one short.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  out += buf;
}

// Brings its own leading space, so it can follow an event's head directly.
void putPosition(std::string& out, Vector2 p) {
  out += ' ';
  putFloat(out, p.x);
  out += ' ';
  putFloat(out, p.y);
}

// Indexed by TouchPhase when writing and searched when reading, so the order must follow the
// enum's values. Changing a letter makes texts already written unreadable.
constexpr char kPhases[] = {'B', 'M', 'S', 'E', 'C'};

// Appends one event behind a space, since the frame's duration already stands on the line. Names
// go out unquoted and the reader splits at spaces, so an axis name must not contain one.
void putEvent(std::string& out, const InputEvent& e) {
  out += ' ';
  switch (e.kind) {
    case InputEvent::Kind::Button:
      out += 'b';
      // Only a single digit fits here, and parseEvent accepts 0 to 2. Button 0 going down at (10,
      // 20) with keepPosition set becomes "b0dk 10 20".
      out += static_cast<char>('0' + e.button);
      out += e.down ? 'd' : 'u';
      if (e.keepPosition) out += 'k';
      putPosition(out, e.position);
      break;
    case InputEvent::Kind::Move:
      out += 'm';
      putPosition(out, e.position);
      break;
    case InputEvent::Kind::TouchEv:
      out += "t " + std::to_string(e.finger) + ' ' + kPhases[static_cast<int>(e.phase)];
      putPosition(out, e.position);
      break;
    case InputEvent::Kind::Key:
      out += e.down ? "kd " : "ku ";
      out += keyName(e.key);
      break;
    case InputEvent::Kind::Axis:
      out += "a " + e.axis + ' ';
      putFloat(out, e.value);
      break;
    case InputEvent::Kind::AxisOff:
      out += "o " + e.axis;
      break;
    case InputEvent::Kind::PadButton:
      out += e.down ? "pd " : "pu ";
      // For gamepad events e.button holds the PadButton or PadAxis value, not a pointer button.
      out += padButtonName(static_cast<PadButton>(e.button));
      break;
    case InputEvent::Kind::Focus:
      out += e.down ? "fg" : "fl";
      break;
    case InputEvent::Kind::PadAxis:
      out += "x ";
      out += padAxisName(static_cast<PadAxis>(e.button));
      out += ' ';
      putFloat(out, e.value);
      break;
  }
}

// Only such frames may be folded into a repeat. Testing the width is enough because the recorder
// sets width and height together.
bool plainFrame(const RecordedFrame& f) { return f.events.empty() && f.screenWidth == 0; }

// Splits a line at spaces, taking several in a row as one. The tokens are views into the line, so
// its text must outlive them.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : rest_(line) {}
  bool next(std::string_view& t) {
    while (!rest_.empty() && rest_.front() == ' ') rest_.remove_prefix(1);
    if (rest_.empty()) return false;
    std::size_t end = rest_.find(' ');
    t = rest_.substr(0, end);
    // With no further space, end is npos and the token runs to the end of the line; remove_prefix
    // must not be given more than the size.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
    return true;
  }

 private:
  std::string_view rest_;
};

// The whole token has to be a number: "1.5x" is refused because p stops before the x. from_chars
// also accepts "inf" and "nan", which isfinite turns away. v may have been written even when the
// result is false.
bool toFloat(std::string_view t, float& v, float limit) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() && std::isfinite(v) && std::fabs(v) <= limit;
}

// Both bounds are included. from_chars reports overflow as an error and takes no minus sign for an
// unsigned Int, so a wrapped value never reaches the range test.
template <class Int>
bool toInt(std::string_view t, Int& v, Int lo, Int hi) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() && v >= lo && v <= hi;
}

// Pointer positions are pixels; anything this far off no screen holds.
constexpr float kFarthest = 1e6f;

// head is the event's first token, already taken; the rest is pulled from in, which leaves the
// next event's head as the next token. On failure why is set and e may be half filled. The returns
// use the comma operator: they assign why, then yield false.
bool parseEvent(std::string_view head, Tokens& in, InputEvent& e, std::string& why) {
  std::string_view a, b;
  auto position = [&] {
    return in.next(a) && in.next(b) && toFloat(a, e.position.x, kFarthest) &&
           toFloat(b, e.position.y, kFarthest);
  };
  auto name = [&](std::string_view& n) { return in.next(n) && n.size() <= 64; };
  // The size test comes first because indexing a string_view is unchecked.
  if (head.size() >= 3 && head[0] == 'b' && head[1] >= '0' && head[1] <= '2' &&
      (head[2] == 'd' || head[2] == 'u')) {
    e.kind = InputEvent::Kind::Button;
    e.button = head[1] - '0';
    e.down = head[2] == 'd';
    e.keepPosition = head.size() == 4 && head[3] == 'k';
    // Turns away heads with extra characters, such as "b0dx" or "b0dkk".
    if (head.size() != (e.keepPosition ? 4u : 3u) || !position())
      return why = "a press or release without its position", false;
    return true;
  }
  if (head == "m") {
    e.kind = InputEvent::Kind::Move;
    if (!position()) return why = "a move without its position", false;
    return true;
  }
  if (head == "t") {
    e.kind = InputEvent::Kind::TouchEv;
    std::string_view f, ph;
    if (!in.next(f) || !toInt<std::int64_t>(f, e.finger, INT64_MIN, INT64_MAX) || !in.next(ph) ||
        ph.size() != 1)
      return why = "a touch without its finger and phase", false;
    // The position of the letter in kPhases is the enum value; 5 is the array's length and has to
    // change with it.
    int k = 0;
    while (k < 5 && kPhases[k] != ph[0]) ++k;
    if (k == 5) return why = "a touch phase other than B, M, S, E or C", false;
    e.phase = static_cast<TouchPhase>(k);
    if (!position()) return why = "a touch without its position", false;
    return true;
  }
  if (head == "kd" || head == "ku") {
    e.kind = InputEvent::Kind::Key;
    e.down = head == "kd";
    std::string_view n;
    if (!name(n) || (e.key = keyCodeFromName(n)) == KeyCode::None)
      return why = "a key without a known name", false;
    return true;
  }
  if (head == "a" || head == "o") {
    e.kind = head == "a" ? InputEvent::Kind::Axis : InputEvent::Kind::AxisOff;
    std::string_view n;
    if (!name(n)) return why = "an axis without its name", false;
    e.axis = std::string(n);
    // Only "a" carries a value; "o" ends after the name, so nothing more may be taken from the
    // line.
    if (head == "a" && (!in.next(a) || !toFloat(a, e.value, 1.0f)))
      return why = "an axis value outside -1..1", false;
    return true;
  }
  if (head == "pd" || head == "pu") {
    e.kind = InputEvent::Kind::PadButton;
    e.down = head == "pd";
    std::string_view n;
    PadButton pb = PadButton::Count;
    if (!name(n) || (pb = padButtonFromName(n)) == PadButton::Count)
      return why = "a gamepad button without a known name", false;
    e.button = static_cast<int>(pb);
    return true;
  }
  if (head == "x") {
    e.kind = InputEvent::Kind::PadAxis;
    std::string_view n;
    PadAxis pa = PadAxis::Count;
    if (!name(n) || (pa = padAxisFromName(n)) == PadAxis::Count)
      return why = "a gamepad axis without a known name", false;
    e.button = static_cast<int>(pa);
    if (!in.next(a) || !toFloat(a, e.value, 1.0f)) return why = "a gamepad axis value outside -1..1", false;
    return true;
  }
  if (head == "fg" || head == "fl") {
    e.kind = InputEvent::Kind::Focus;
    e.down = head == "fg";
    return true;
  }
  // Cut to 16 characters so that a damaged text cannot blow up the message.
  why = "an unknown event '" + std::string(head.substr(0, 16)) + "'";
  return false;
}

}  // namespace

std::string encodeFrames(const std::vector<RecordedFrame>& frames) {
  std::string out;
  for (std::size_t i = 0; i < frames.size();) {
    const RecordedFrame& f = frames[i];
    putFloat(out, f.delta);
    std::size_t same = 1;
    // Durations are compared exactly, so folding loses nothing: three plain frames of 0.5 become
    // "0.5 *3", and a frame differing in the last bit starts a new line.
    if (plainFrame(f))
      while (i + same < frames.size() && plainFrame(frames[i + same]) && frames[i + same].delta == f.delta)
        ++same;
    if (same > 1) out += " *" + std::to_string(same);
    // Must precede the events, as decodeFrames looks for the size only there.
    if (f.screenWidth > 0) out += " @" + std::to_string(f.screenWidth) + "x" + std::to_string(f.screenHeight);
    for (const InputEvent& e : f.events) putEvent(out, e);
    out += '\n';
    i += same;
  }
  return out;
}

// Gives all frames or none: a failure empties the list, even after good lines. An empty text is
// valid and gives no frames.
bool decodeFrames(std::string_view text, std::vector<RecordedFrame>& frames, std::string* error,
                  std::size_t maxFrames) {
  frames.clear();
  std::size_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "frame line " + std::to_string(lineNo) + ": " + why;
    frames.clear();
    return false;
  };
  while (!text.empty()) {
    ++lineNo;
    std::size_t end = text.find('\n');
    // encodeFrames ends every line with a newline, so a missing one means the text stops in
    // mid-line.
    if (end == std::string_view::npos) return fail("the last line is cut off");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    Tokens in(line);
    std::string_view t;
    RecordedFrame f;
    if (!in.next(t) || !toFloat(t, f.delta, 10.0f) || f.delta < 0) return fail("no frame duration");
    std::size_t count = 1;
    bool more = in.next(t);
    if (more && t.size() > 1 && t[0] == '*') {
      // Starts at 2 because a single frame is written without a count.
      if (!toInt<std::size_t>(t.substr(1), count, 2, maxFrames)) return fail("a bad repeat count");
      if (in.next(t)) return fail("a repeated frame with events");
      more = false;
    }
    if (more && t.size() > 1 && t[0] == '@') {
      std::string_view size = t.substr(1);
      std::size_t x = size.find('x');
      // Zero is refused because in RecordedFrame it means that the size did not change.
      if (x == std::string_view::npos || !toInt(size.substr(0, x), f.screenWidth, 1, 16384) ||
          !toInt(size.substr(x + 1), f.screenHeight, 1, 16384))
        return fail("a bad screen size");
      more = in.next(t);
    }
    while (more) {
      InputEvent e;
      std::string why;
      if (!parseEvent(t, in, e, why)) return fail(why);
      f.events.push_back(std::move(e));
      more = in.next(t);
    }
    // Tested before the insert, so a huge count is refused without allocating for it.
    if (frames.size() + count > maxFrames) return fail("more than " + std::to_string(maxFrames) + " frames");
    frames.insert(frames.end(), count, f);
  }
  return true;
}

// The callback captures this, so the recorder has to stay at the same address while it is
// subscribed.
InputRecorder::InputRecorder(InputSystem& input) : input_(input) {
  sampled_ = input_.onSampled.subscribe([this] {
    RecordedFrame f;
    f.delta = Time::unscaledDeltaTime();
    // width_ and height_ start at 0, so the first recorded frame carries the screen size and a
    // replay begins by setting it.
    if (Screen::width() != width_ || Screen::height() != height_) {
      width_ = f.screenWidth = Screen::width();
      height_ = f.screenHeight = Screen::height();
    }
    f.events = input_.appliedEvents();
    frames_.push_back(std::move(f));
  });
}

// Advances to the next frame, so nextDelta has to be read first or it gives the following frame's
// duration. Past the end it returns no events and next_ stays put.
std::vector<InputEvent> InputPlayback::nextEvents() {
  if (next_ >= frames_.size()) return {};
  const RecordedFrame& f = frames_[next_++];
  // The size is applied before the events are returned, so that their pixel positions meet the
  // screen they were recorded on.
  if (f.screenWidth > 0) {
    if (onScreen)
      onScreen(f.screenWidth, f.screenHeight);
    else
      Screen::setSize(f.screenWidth, f.screenHeight);
  }
  // Returns a copy, which leaves frames() complete after playback.
  return f.events;
}

}  // namespace platform
