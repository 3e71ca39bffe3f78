/*
 * Turns a level text into grass cells, each with its square in outline units. UTF-8 is decoded to
 * 16-bit units, split into lines, and each unit that stands for grass becomes a cell whose line
 * and place in that line give its row and column. levelTextProblem decodes and splits the same way
 * to count against the bounds, but layoutCells does not call it: a caller who wants the bounds
 * kept asks first. Nothing is kept between calls.
 */
#include "field/core/levelLayout.h"

namespace field {

// A line is stored before its break is looked at, so "a\n\nb" gives "a", "" and "b": blank lines
// keep their row number.
std::vector<std::u16string> splitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && text[i] != u'\n' && text[i] != u'\r') ++i;
    lines.emplace_back(text.substr(start, i - start));
    if (i < text.size()) {
      // Steps over the "\r" of a pair; otherwise "\r\n" would count as two breaks and push later
      // rows down by one.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      ++i;
    }
  }
  return lines;
}

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // One unit per byte is the most that can come out: four bytes make at most two units.
  out.reserve(s.size());
  size_t i = 0;
  // The bounds test comes first, so a sequence cut off by the end of the text is never read past
  // it.
  auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
      cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
      cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
      // Overlong forms and surrogate code points are malformed.
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // For U+1F33F, cp is now 0xF33F: the upper bits 0x3C give 0xD83C, the lower ten 0x33F give
      // 0xDF3F.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

int templateIndexFor(char16_t ch) {
  switch (ch) {
    case u'o':
      return -1;
    case u'y':
      return 1;
    case u'z':
      return 2;
    default:
      return 0;
  }
}

Path cellOutline(float c, float r, float chunkWidth, float chunkHeight) {
  // Kept as separate float steps: x1 and y1 build on the unrounded x0 and y0.
  float x0 = chunkWidth * (c * 100.0f);
  float y0 = chunkHeight * (r * 100.0f);
  float x1 = (chunkWidth * 100.0f) + x0;
  float y1 = (chunkHeight * 100.0f) + y0;
  std::int64_t ix0 = truncToOutlineUnit(x0), iy0 = truncToOutlineUnit(y0);
  std::int64_t ix1 = truncToOutlineUnit(x1), iy1 = truncToOutlineUnit(y1);
  // Counter-clockwise for positive cell sizes: cell (2, 1) of size 1 by 1 runs (200, 100), (300,
  // 100), (300, 200), (200, 200).
  return Path{{ix0, iy0}, {ix1, iy0}, {ix1, iy1}, {ix0, iy1}};
}

std::string levelTextProblem(std::string_view utf8Text) {
  // Tested before decoding, so the copies made below stay bounded too.
  if (utf8Text.size() > maxLevelBytes)
    return "a level text holds at most " + std::to_string(maxLevelBytes >> 20) + " MB, this one " +
           std::to_string(utf8Text.size()) + " bytes";
  std::vector<std::u16string> lines = splitLines(utf8ToUtf16(utf8Text));
  if (lines.size() > maxLevelRows)
    return "a level has at most " + std::to_string(maxLevelRows) + " rows, this one " +
           std::to_string(lines.size());
  std::size_t cells = 0;
  for (size_t r = 0; r < lines.size(); ++r) {
    if (lines[r].size() > maxLevelColumns)
      return "a level has at most " + std::to_string(maxLevelColumns) + " columns, row " +
             std::to_string(r + 1) + " has " + std::to_string(lines[r].size());
    for (char16_t ch : lines[r]) cells += templateIndexFor(ch) >= 0 ? 1 : 0;
  }
  if (cells > maxLevelCells)
    return "a level has at most " + std::to_string(maxLevelCells) + " grass cells, this one " +
           std::to_string(cells);
  return {};
}

std::vector<GrassCell> layoutCells(std::u16string_view text, float chunkWidth, float chunkHeight) {
  std::vector<GrassCell> cells;
  std::vector<std::u16string> lines = splitLines(text);
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::u16string& line = lines[r];
    for (size_t c = 0; c < line.size(); ++c) {
      int t = templateIndexFor(line[c]);
      // The column still counts: "yoz" gives cells in columns 0 and 2.
      if (t < 0) continue;
      GrassCell cell;
      cell.column = static_cast<int>(c);
      cell.row = static_cast<int>(r);
      cell.templateIndex = t;
      cell.outline = cellOutline(static_cast<float>(c), static_cast<float>(r), chunkWidth, chunkHeight);
      cells.push_back(std::move(cell));
    }
  }
  return cells;
}

std::vector<GrassCell> layoutCells(std::string_view utf8Text, float chunkWidth, float chunkHeight) {
  return layoutCells(std::u16string_view(utf8ToUtf16(utf8Text)), chunkWidth, chunkHeight);
}

}  // namespace field
