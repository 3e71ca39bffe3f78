#pragma once
// Rich text: the tags a label understands, <b>, <i>, <color=#RRGGBB[AA]>, <size=n>, each closed
// by its </...> form. Tags are not shown and take no room. A tag that is not one of these (or
// whose value does not parse) is shown as it is written; a closing tag with nothing open is
// shown too. An unclosed tag holds to the end of the text. Colours and sizes nest: a closing
// tag returns to the value before the matching opening tag.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"

namespace platform {

struct TextStyle {
  bool bold = false;
  bool italic = false;
  Color color = Color::white();
  float size = 36;
  friend bool operator==(const TextStyle& a, const TextStyle& b) {
    return a.bold == b.bold && a.italic == b.italic && a.color == b.color && a.size == b.size;
  }
};

// A stretch of shown characters (UTF-8 decoded) in one style.
struct TextRun {
  std::u32string text;
  TextStyle style;
};

// The shown text cut into runs; neighbouring runs of the same style are merged.
std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base);
// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace platform
