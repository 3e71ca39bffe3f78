#pragma once
// Level text to grass cells. One line per row (row 0 nearest z = 0), one 16-bit text unit per
// column; "o" leaves a cell empty, "y" and "z" pick templates 1 and 2, anything else template 0.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "field/core/outline.h"

namespace field {

struct GrassCell {
  int column = 0;
  int row = 0;
  int templateIndex = 0;
  Path outline;  // the cell's square, counter-clockwise
};

// Lines split at "\n", "\r" or "\r\n"; a break at the very end of the text adds no line, and an
// empty text has none.
std::vector<std::u16string> splitLines(std::u16string_view text);

// UTF-8 to UTF-16 units, the unit the columns are counted in (a character beyond the basic plane
// takes two columns). Malformed bytes become U+FFFD each, so a damaged file still lays out.
std::u16string utf8ToUtf16(std::string_view text);

// Template index for a cell character, or -1 for an empty cell.
int templateIndexFor(char16_t ch);

// The square of cell (c, r) with cell sizes W and H. Each coordinate is worked out in single
// precision and truncated on its own, so neighbours may disagree by one unit on a shared edge.
Path cellOutline(float c, float r, float chunkWidth, float chunkHeight);

// Bounds on a level text, so that a wrong or hostile file is refused before it can take the
// machine's time and memory.
inline constexpr std::size_t maxLevelBytes = std::size_t{1} << 20;
inline constexpr std::size_t maxLevelRows = 1000, maxLevelColumns = 1000;
// Each grass cell becomes a scene object with meshes and a collider (a few KB): this many is
// already far beyond any field a player sees, and still lays out in a few seconds.
inline constexpr std::size_t maxLevelCells = 100000;
// Empty when the text is within the bounds, else a message that names the bound it passes.
std::string levelTextProblem(std::string_view utf8Text);

// Every grass cell of the text, row by row and each row left to right.
std::vector<GrassCell> layoutCells(std::u16string_view text, float chunkWidth, float chunkHeight);
std::vector<GrassCell> layoutCells(std::string_view utf8Text, float chunkWidth, float chunkHeight);

}  // namespace field
