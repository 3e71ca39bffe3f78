/*
 * Turns tagged label text into styled runs of code points. The parser walks the bytes once and
 * keeps the open tags as two counters and two stacks. At a tag it understands, it hands the text
 * gathered since the last such tag to the builder, which decodes it and merges it with the run
 * before when the styles match. Tags it does not understand stay in the gathered text.
 */
#include "platform/ui/richText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace platform {

// The lead byte gives the length and its low bits start the value; each following byte adds six
// bits. C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = U+00E9.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto n = static_cast<unsigned char>(s[i + k]);
      if ((n >> 6) != 0x2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (n & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Steps over the lead byte alone, so the byte that broke the sequence is read afresh and a
      // plain character there is kept.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

namespace {

// Seven characters give three pairs and leave alpha at 255; nine give four. A pair must be hex to
// its end, so #12G456 is refused.
std::optional<Color> parseHexColor(std::string_view v) {
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  std::uint8_t ch[4] = {0, 0, 0, 255};
  for (std::size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(v.data() + 1 + k * 2, v.data() + 3 + k * 2, value, 16);
    if (ec != std::errc() || p != v.data() + 3 + k * 2) return std::nullopt;
    ch[k] = static_cast<std::uint8_t>(value);
  }
  return Color32{ch[0], ch[1], ch[2], ch[3]}.toColor();
}

// The whole value must be a number above 0 and at most 10000: "12px" stops early at the p and is
// refused.
std::optional<float> parseSize(std::string_view v) {
  float f = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
  if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(f) || f <= 0 || f > 10000)
    return std::nullopt;
  return f;
}

class Builder {
 public:
  explicit Builder(std::vector<TextRun>& out) : out_(out) {}
  void add(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return;
    std::u32string cps = decodeUtf8(utf8);
    if (!out_.empty() && out_.back().style == style)
      out_.back().text += cps;
    else
      out_.push_back({std::move(cps), style});
  }

 private:
  std::vector<TextRun>& out_;
};

}  // namespace

std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base) {
  std::vector<TextRun> runs;
  Builder b(runs);
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<float> sizes;
  // Reads the counters and stacks as they stand, so each branch below must add the pending text
  // before it changes them.
  auto style = [&] {
    TextStyle s = base;
    s.bold = base.bold || bold > 0;
    s.italic = base.italic || italic > 0;
    if (!colors.empty()) s.color = colors.back();
    if (!sizes.empty()) s.size = sizes.back();
    return s;
  };
  std::size_t plainFrom = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    std::size_t close = text.find('>', i + 1);
    // With no '>' left no further tag can close, so the rest is plain text for the final add.
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    // A '<' inside the would-be tag starts a new one; this one is text.
    if (tag.find('<') != std::string_view::npos) {
      ++i;
      continue;
    }
    bool known = true;
    if (tag == "b") {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      ++bold;
    } else if (tag == "/b" && bold > 0) {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      --bold;
    } else if (tag == "i") {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      ++italic;
    } else if (tag == "/i" && italic > 0) {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      --italic;
    } else if (tag.starts_with("color=") && parseHexColor(tag.substr(6))) {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      colors.push_back(*parseHexColor(tag.substr(6)));
    } else if (tag == "/color" && !colors.empty()) {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      colors.pop_back();
    } else if (tag.starts_with("size=") && parseSize(tag.substr(5))) {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      sizes.push_back(*parseSize(tag.substr(5)));
    } else if (tag == "/size" && !sizes.empty()) {
      b.add(text.substr(plainFrom, i - plainFrom), style());
      sizes.pop_back();
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
      plainFrom = i;
    } else {
      // Passes just the '<' and leaves plainFrom alone, so the tag is shown with the text around
      // it.
      ++i;
    }
  }
  b.add(text.substr(plainFrom), style());
  return runs;
}

}  // namespace platform
