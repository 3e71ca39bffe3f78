#pragma once
// The UI's shared texture: signed-distance-field glyphs rendered by FreeType from a chain of
// fonts, and the built-in sprite shapes (white, rounded rectangle, circle). Labels, panels and
// plain colours all sample this one texture, so a canvas of them draws in one call.
//
//   UiAtlas& atlas = UiAtlas::shared();   // DejaVu Sans, then Droid Sans Fallback (CJK, Hangul)
//   atlas.useCache(dataDir / UiAtlas::cacheFileName);   // at start: the glyphs of earlier runs
//   const Glyph& g = atlas.glyph(U'A', /*bold=*/false); // made when first asked for
//   atlas.saveCache();                                  // at exit: what this run added
//
// Each code point is looked for in the style's fonts in order (bold: the bold fonts, then the
// regular ones drawn thicker); one that none has draws as the first font's missing-glyph box.
// A font that cannot be read is named once in the log and left out; without the first regular
// font labels draw no text. Glyphs are made when first asked for and kept, with the atlas rows
// they lie in, in the cache file (atlasCache.h), so a start with a warm cache renders none.
//
// FreeType measures the distances: from the outline for the first regular and bold fonts (as
// exact as the outline), from the anti-aliased raster for the fallbacks, whose overlapping
// strokes the outline measure gets wrong.
//
// Glyph cells hold the distance to the outline, 0.5 on the edge, falling to 0 `padding` pixels
// outside and rising to 1 as far inside; that is what makes labels crisp at any scale and what
// the outline width (0..1) is measured against.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/vector.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace platform {

class FontFace;
class FontLibrary;

struct Glyph {
  float advance = 0;                     // pen advance, in base pixels
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen at the baseline, y up, base pixels
  Vector2 uv0, uv1;                      // texture coordinates of the quad's corners
  bool empty = true;                     // nothing to draw (a space)
};

// A region of a texture drawn by an Image; border (left, bottom, right, top, in pixels) marks
// the corners kept unstretched when the image is nine-sliced.
struct Sprite {
  TexturePtr texture;
  Rect rect;  // pixels, from the texture's bottom-left
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  // Texture pixels per canvas unit times 100: a sprite of 100 pixels per unit shows its border
  // pixels as that many canvas units.
  float pixelsPerUnit = 100;
  std::string name;
};
using SpritePtr = std::shared_ptr<const Sprite>;

class UiAtlas {
 public:
  static constexpr float baseSize = 40;  // the pixel height of a line the glyphs are made at
  static constexpr float padding = 8;    // distance-field reach around each glyph, pixels
  static constexpr int size = 1024;
  static constexpr const char* cacheFileName = "glyphs.cache";

  // Font files in the order a code point is looked for; the first regular one sets the line
  // metrics and the size of every glyph's em.
  struct Fonts {
    std::vector<std::filesystem::path> regular;
    std::vector<std::filesystem::path> bold;
  };
  // DejaVu Sans and DejaVu Sans Bold, then Droid Sans Fallback for CJK and Hangul.
  static Fonts systemFonts();

  // The process-wide atlas, on the system fonts.
  static UiAtlas& shared();

  // Opens the first regular and the first bold font (later ones open when first needed). False
  // (with one logged error) when the first regular font cannot be used: labels then draw no text.
  bool loadFonts(const Fonts& fonts);
  bool hasFonts() const;

  // Reads the glyphs kept in `file` when it was made for these fonts and settings; a missing,
  // stale or damaged file is left to be written anew by saveCache. True when glyphs were read.
  bool useCache(std::filesystem::path file);
  // Writes the cache when this run made glyphs (or found the file damaged): whole or not at all,
  // through a temporary file. False, with a warning, when it cannot be written.
  bool saveCache();

  // Made on first use. A code point no font has draws as the missing-glyph box.
  const Glyph& glyph(char32_t codepoint, bool bold);
  // Whether one of the style's fonts has a glyph for the code point.
  bool covers(char32_t codepoint, bool bold);
  // Pair kerning, base pixels; 0 between glyphs of different fonts.
  float kerning(char32_t left, char32_t right, bool bold);
  // Line metrics of the first regular font, base pixels.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  // Glyphs rendered by this atlas (not read from the cache).
  int glyphsRendered() const { return rendered_; }

  const Texture2DPtr& texture() const { return texture_; }
  // The centre of the white block: an Image without a sprite samples here.
  Vector2 whiteUv() const { return whiteUv_; }
  SpritePtr white() const { return white_; }
  SpritePtr roundedRect() const { return rounded_; }
  SpritePtr circle() const { return circle_; }

  UiAtlas();
  ~UiAtlas();
  UiAtlas(const UiAtlas&) = delete;
  UiAtlas& operator=(const UiAtlas&) = delete;

 private:
  struct FontSlot;
  // One place in a style's chain: a font, and whether it is drawn thicker (a regular font
  // standing in for bold).
  struct Link {
    int font = 0;
    bool embolden = false;
  };
  struct Entry {
    Glyph glyph;
    int font = -1;  // -1: no font drew it
    unsigned index = 0;
    bool emboldened = false;
  };

  bool allocate(int w, int h, int& x, int& y);
  FontFace* font(int i);
  const Entry& entry(char32_t cp, bool bold);
  Entry make(char32_t cp, bool bold);
  bool render(Entry& e, const Link& link, unsigned index);
  std::string cacheKey() const;
  bool applyCache(const std::string& bytes, std::string* why);

  std::unique_ptr<FontLibrary> library_;
  std::vector<std::unique_ptr<FontSlot>> fonts_;
  std::vector<Link> regularLinks_, boldLinks_;
  std::unordered_map<std::uint32_t, Entry> entries_;  // code point, bit 31 for bold
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  int rendered_ = 0;
  std::filesystem::path cacheFile_;
  bool cacheStale_ = false;

  Texture2DPtr texture_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool full_ = false;
  Vector2 whiteUv_;
  SpritePtr white_, rounded_, circle_;
};

}  // namespace platform
