#pragma once
// The glyph atlas as kept between runs (UiAtlas::useCache): the glyph table and the atlas rows
// the glyphs lie in, under a key that names the atlas settings and every font file it draws
// from (path, size, modification time). A file made for another key, cut short, or changed by a
// single byte (a checksum covers it all) decodes to nothing, and the atlas makes its glyphs
// anew; every count and rectangle in it is checked against the atlas before use.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CachedGlyph {
  std::uint32_t codepoint = 0;
  bool bold = false;
  bool empty = true;
  bool emboldened = false;         // drawn thicker from a font with no bold of its own
  std::int32_t face = -1;          // the font it came from, by its place in the atlas's list; -1 none
  std::uint32_t index = 0;         // the glyph's index in that font
  float advance = 0;               // pixels at the atlas's base size
  std::int32_t left = 0, top = 0;  // the field's top-left against the pen, y up
  std::int32_t x = 0, y = 0, width = 0, height = 0;  // where it lies in the atlas, pixels
};

struct AtlasCacheContents {
  std::string key;
  std::int32_t shelfX = 0, shelfY = 0, shelfHeight = 0;  // where the next glyph would go
  std::int32_t rows = 0;                                 // atlas rows kept (from the bottom)
  std::vector<std::uint8_t> alpha;                       // rows x atlas width, bottom row first
  std::vector<CachedGlyph> glyphs;
};

std::string encodeAtlasCache(const AtlasCacheContents& contents);

// The contents, or nothing with `*why` set ("made for other fonts or settings", "cut short",
// "its checksum does not match", "glyph 12 lies outside the atlas").
std::optional<AtlasCacheContents> decodeAtlasCache(std::string_view bytes, std::string_view key,
                                                   int atlasSize, int faceCount, std::string* why);

}  // namespace platform
