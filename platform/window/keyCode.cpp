/*
 * Translates between key names, as text, and KeyCode values in both directions. Letters, digits
 * and F1 to F12 are computed from their codes; the remaining names come from one table that both
 * functions search from the top.
 */
#include "platform/window/keyCode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace platform {

namespace {

struct NamedKey {
  std::string_view name;
  KeyCode key;
};
// Order matters where a key has two names: both are understood, but keyName() returns the first.
// Return is therefore written "return", not "enter", and the arrows "up", not "uparrow". Names
// must be in lower case to be found.
constexpr NamedKey kKeyNames[] = {
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},
    {"enter", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"esc", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"plus", KeyCode::Plus},
    {"comma", KeyCode::Comma},
    {"minus", KeyCode::Minus},
    {"period", KeyCode::Period},
    {"equals", KeyCode::Equals},
    {"delete", KeyCode::Delete},
    {"keypadplus", KeyCode::KeypadPlus},
    {"keypadminus", KeyCode::KeypadMinus},
    {"up", KeyCode::UpArrow},
    {"uparrow", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"downarrow", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"leftarrow", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"rightarrow", KeyCode::RightArrow},
    {"leftshift", KeyCode::LeftShift},
    {"rightshift", KeyCode::RightShift},
    {"leftcontrol", KeyCode::LeftControl},
    {"rightcontrol", KeyCode::RightControl},
    {"leftalt", KeyCode::LeftAlt},
    {"rightalt", KeyCode::RightAlt},
};

}  // namespace

// Case is ignored. An empty or unknown name gives None.
KeyCode keyCodeFromName(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (n.size() == 1) {
    char c = n[0];
    // The cast relies on letter and digit keys having their ASCII codes, lower case for letters.
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c);
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
    if (c == ' ') return KeyCode::Space;
    if (c == '+') return KeyCode::Plus;
    if (c == '-') return KeyCode::Minus;
    if (c == '=') return KeyCode::Equals;
  }
  // The number must fill the rest of the name and lie in 1 to 12: "F12" gives F1 + 11, while "f13"
  // and "f1x" fall through to the table and end as None. A lone "f" was already taken as a letter.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int f = 0;
    auto [p, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), f);
    if (ec == std::errc() && p == n.data() + n.size() && f >= 1 && f <= 12)
      return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
  }
  for (const auto& k : kKeyNames)
    if (k.name == n) return k.key;
  return KeyCode::None;
}

// The returned view points at static text, so it stays valid. The name reads back to the same key
// through keyCodeFromName(); "none" does too, by matching nothing.
std::string_view keyName(KeyCode key) {
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz", digits = "0123456789";
  int v = static_cast<int>(key);
  if (v >= 'a' && v <= 'z') return letters.substr(v - 'a', 1);
  if (v >= '0' && v <= '9') return digits.substr(v - '0', 1);
  static constexpr std::string_view fkeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                               "f7", "f8", "f9", "f10", "f11", "f12"};
  // Relies on F1 to F12 having consecutive codes.
  if (key >= KeyCode::F1 && key <= KeyCode::F12) return fkeys[v - static_cast<int>(KeyCode::F1)];
  for (const auto& k : kKeyNames)
    if (k.key == key) return k.name;
  return "none";
}

}  // namespace platform
