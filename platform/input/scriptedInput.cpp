/*
 * Parses a text script of timed input commands into a list of events sorted by time, which the
 * input system then plays. load reads the file and hands its text to parse, which cuts it into
 * lines and words and checks each command's arguments. The first bad line rejects the whole script
 * with a message naming that line, so a script is never half loaded. Coordinates may be
 * percentages, which stay unresolved until position() is asked for pixels.
 */
#include "platform/input/scriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/files.h"
#include "platform/window/screen.h"

namespace platform {

namespace {

// 16 MiB, the size limit load hands to the file reader.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// The words are views into the caller's text and must not outlive it. A carriage return counts as
// a blank, so files with Windows line endings parse the same.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// 'word', for messages; a binary file's bytes are not echoed as they are.
std::string quoted(std::string_view w) {
  std::string q(1, '\'');
  q += printable(w);
  q += '\'';
  return q;
}

bool number(std::string_view w, double& out) {
  // strtod needs a terminated string, which a view into the middle of a line is not.
  std::string s(w);
  char* end = nullptr;
  // strtod sets errno on a range error but does not reset it, so an old value would look like a
  // failure.
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  // The whole word must be used up, so "1.5s" is refused, and so are "inf" and "nan", which strtod
  // itself accepts. On failure out is left alone.
  if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// "50%" gives 0.5 with percent set, and "540" gives 540 without. A lone "%" leaves an empty word,
// which number refuses.
bool coordinate(std::string_view w, float& out, bool& percent) {
  percent = !w.empty() && w.back() == '%';
  if (percent) w.remove_suffix(1);
  double v = 0;
  if (!number(w, v) || std::fabs(v) > 1e7) return false;
  out = static_cast<float>(percent ? v / 100.0 : v);
  return true;
}

}  // namespace

Vector2 ScriptedEvent::position() const {
  // An x of 50% on a 1080-pixel-wide screen is 540. The size is read at each call, so the same
  // event can give other pixels after a resize.
  return {xPercent ? x * static_cast<float>(Screen::width()) : x,
          yPercent ? y * static_cast<float>(Screen::height()) : y};
}

std::optional<ScriptedInput> ScriptedInput::parse(std::string_view text, std::string* error) {
  ScriptedInput script;
  int lineNo = 0;
  // Reads lineNo by reference, so the message names the line being parsed when it is called.
  auto fail = [&](const std::string& why) -> std::optional<ScriptedInput> {
    if (error) *error = "input script line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  std::size_t pos = 0;
  // The bound is inclusive so that last text without a newline is still read; the step past the
  // end below stops the loop. Text ending in a newline yields one more empty line, which is
  // skipped.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto w = words(line);
    if (w.empty()) continue;
    ScriptedEvent e;
    e.line = lineNo;
    if (!number(w[0], e.time) || e.time < 0) return fail(quoted(w[0]) + " is not a time in seconds");
    if (w.size() < 2) return fail("a command must follow the time");
    std::string_view cmd = w[1];
    // Indexes two words without checking that they exist, so each caller tests the word count
    // first.
    auto needPosition = [&](std::size_t at) -> bool {
      return coordinate(w[at], e.x, e.xPercent) && coordinate(w[at + 1], e.y, e.yPercent);
    };
    if (cmd == "down" || cmd == "press" || cmd == "tap") {
      e.kind = cmd == "tap" ? ScriptedEvent::Kind::Tap : ScriptedEvent::Kind::Down;
      if (w.size() != 4 || !needPosition(2)) return fail(std::string(cmd) + " needs X and Y");
      e.hasPosition = true;
    } else if (cmd == "up" || cmd == "release") {
      e.kind = ScriptedEvent::Kind::Up;
      // Without a position, hasPosition stays false and the release happens wherever the pointer
      // is.
      if (w.size() == 4) {
        if (!needPosition(2)) return fail(std::string(cmd) + " takes an optional X and Y");
        e.hasPosition = true;
      } else if (w.size() != 2) {
        return fail(std::string(cmd) + " takes an optional X and Y");
      }
    } else if (cmd == "move") {
      e.kind = ScriptedEvent::Kind::Move;
      if ((w.size() != 4 && w.size() != 5) || !needPosition(2))
        return fail("move needs X and Y (and optional SECONDS)");
      e.hasPosition = true;
      if (w.size() == 5) {
        double g = 0;
        if (!number(w[4], g) || g < 0) return fail(quoted(w[4]) + " is not a glide time in seconds");
        e.glide = static_cast<float>(g);
      }
    } else if (cmd == "key") {
      if (w.size() != 4 || (w[2] != "down" && w[2] != "up"))
        return fail("key needs 'down' or 'up' and a key name");
      e.kind = w[2] == "down" ? ScriptedEvent::Kind::KeyDown : ScriptedEvent::Kind::KeyUp;
      e.key = keyCodeFromName(w[3]);
      if (e.key == KeyCode::None) return fail("unknown key " + quoted(w[3]));
    } else if (cmd == "axis") {
      if (w.size() != 4) return fail("axis needs a name and a value (or 'off')");
      e.axis = std::string(w[2]);
      if (w[3] == "off") {
        e.kind = ScriptedEvent::Kind::AxisOff;
      } else {
        double v = 0;
        // Refused rather than clamped, unlike InputSystem::setAxis, so a typing slip in a script
        // shows up.
        if (!number(w[3], v) || v < -1 || v > 1)
          return fail("axis value " + quoted(w[3]) + " is not in [-1, 1]");
        e.kind = ScriptedEvent::Kind::Axis;
        e.value = static_cast<float>(v);
      }
    } else if (cmd == "focus") {
      if (w.size() != 3 || (w[2] != "lost" && w[2] != "gained"))
        return fail("focus needs 'lost' or 'gained'");
      e.kind = ScriptedEvent::Kind::Focus;
      e.value = w[2] == "gained" ? 1.0f : 0.0f;
    } else {
      return fail("unknown command " + quoted(cmd));
    }
    script.events_.push_back(std::move(e));
  }
  // Lines may stand in any order in the file, while playback stops at the first event not yet due
  // and so needs them sorted. The stable sort keeps file order for equal times, so a down and an
  // up at the same second stay in sequence.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.time < b.time; });
  return script;
}

std::optional<ScriptedInput> ScriptedInput::load(const std::string& path, std::string* error) {
  std::string err;
  auto text = readWholeFile(path, &err, kMaxScriptBytes);
  if (!text) {
    if (error) *error = "input script: " + err;
    return std::nullopt;
  }
  // Editors may start a UTF-8 file with a byte-order mark; it is not part of the first line.
  stripByteOrderMark(*text);
  auto s = parse(*text, &err);
  // parse names only the line, so the path is put in front here.
  if (!s && error) *error = path + ": " + err;
  return s;
}

double ScriptedInput::duration() const {
  double d = 0;
  // Looks at every event, since a glide can outlast later ones: a move at 1 gliding for 3 ends at
  // 4, after a tap at 2. An empty script lasts 0.
  for (const auto& e : events_) d = std::max(d, e.time + e.glide);
  return d;
}

}  // namespace platform
