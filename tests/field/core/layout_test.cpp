#include <gtest/gtest.h>

#include "field/core/levelLayout.h"

using namespace field;

namespace {

struct CellSummary {
  int column, row, templateIndex;
  bool operator==(const CellSummary&) const = default;
};

std::vector<CellSummary> summarize(const std::vector<GrassCell>& cells) {
  std::vector<CellSummary> out;
  for (const auto& c : cells) out.push_back({c.column, c.row, c.templateIndex});
  return out;
}

std::ostream& operator<<(std::ostream& o, const CellSummary& c) {
  return o << "(" << c.column << "," << c.row << " t" << c.templateIndex << ")";
}

}  // namespace

TEST(LevelLines, SplitAtEachKindOfBreak) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {u"", {}},
      {u"\n", {u""}},
      {u"ab", {u"ab"}},
      {u"ab\n", {u"ab"}},             // a break at the very end adds no line
      {u"ab\r\ncd", {u"ab", u"cd"}},  // CR LF is one break
      {u"ab\rcd", {u"ab", u"cd"}},
      {u"ab\n\ncd", {u"ab", u"", u"cd"}},
      {u"ab\n\rcd", {u"ab", u"", u"cd"}},  // LF then CR is two breaks
      {u"ab\r\n\r\n", {u"ab", u""}},
      {u"\r\r", {u"", u""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitLines(c.text), c.lines) << "text of " << c.text.size() << " units";
  }
}

TEST(LevelLayout, CellsFollowTheTextInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<CellSummary> cells;
  };
  const std::vector<Case> cases = {
      {"empty text", "", {}},
      {"only empty cells and an empty line advance the row", "ooo\n\nxy", {{0, 2, 0}, {1, 2, 1}}},
      {"o, y, z, space, x", "oyz x", {{1, 0, 1}, {2, 0, 2}, {3, 0, 0}, {4, 0, 0}}},
      {"comparison is case-sensitive", "OYZ", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"digits and punctuation are template 0", "1.o", {{0, 0, 0}, {1, 0, 0}}},
      {"CR LF gives no empty row; a final LF no extra row",
       "ab\r\ncd\n",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
      {"rows may differ in length", "x\nxxo\nzy", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 2}, {1, 2, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(summarize(layoutCells(c.text, 1.0f, 1.0f)), c.cells) << c.name;
  }
}

TEST(LevelLayout, ColumnsCountSixteenBitUnits) {
  // "é" is one unit, the emoji two (a surrogate pair): the "y" after them sits in column 3, and each
  // half of the pair is a template 0 cell of its own.
  auto cells = summarize(layoutCells(std::string("\xC3\xA9\xF0\x9F\x98\x80y"), 1.0f, 1.0f));
  EXPECT_EQ(cells, (std::vector<CellSummary>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 1}}));
  // A stray byte that is not UTF-8 is one cell, and the text after it still lays out.
  cells = summarize(layoutCells(std::string("\xFFoy"), 1.0f, 1.0f));
  EXPECT_EQ(cells, (std::vector<CellSummary>{{0, 0, 0}, {2, 0, 1}}));
}

TEST(LevelLayout, CellOutlinesAreSquaresInOutlineUnits) {
  struct Case {
    float c, r, w, h;
    Path outline;
  };
  const std::vector<Case> cases = {
      {2, 3, 1, 1, {{200, 300}, {300, 300}, {300, 400}, {200, 400}}},
      {1, 0, 0.5f, 2, {{50, 0}, {100, 0}, {100, 200}, {50, 200}}},
      {0, 0, 1, 1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
      // Each cell is truncated on its own: neighbours at W = 1.3 overlap by one unit.
      {6, 0, 1.3f, 1, {{780, 0}, {910, 0}, {910, 100}, {780, 100}}},
      {7, 0, 1.3f, 1, {{909, 0}, {1040, 0}, {1040, 100}, {909, 100}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cellOutline(c.c, c.r, c.w, c.h), c.outline) << "cell (" << c.c << ", " << c.r << ") W=" << c.w;
  }
  // The layout hands each cell the same square.
  auto cells = layoutCells("oxx", 0.5f, 2.0f);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].outline, cellOutline(1, 0, 0.5f, 2.0f));
}

TEST(LevelLayout, AbsurdSizesGiveOutlinesTheClipperAccepts) {
  for (float w : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
    Path p = cellOutline(3, 1, w, 1);
    for (const auto& pt : p) {
      EXPECT_LE(std::llabs(pt.X), ClipperLib::hiRange);
      EXPECT_LE(std::llabs(pt.Y), ClipperLib::hiRange);
    }
  }
}
