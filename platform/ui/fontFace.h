#pragma once
// One font file read through FreeType, which checks what it reads: a damaged or hostile file
// fails to open or fails per glyph with an error, never reads outside its bytes. The atlas
// (atlas.h) holds a chain of these and asks each in turn for a code point.
//
//   FontLibrary lib(8);                                  // distance fields reach 8 pixels
//   std::string why;
//   auto face = FontFace::open(lib, "/usr/share/fonts/.../DejaVuSans.ttf", &why);
//   face->setPixelsPerUnit(40.0f / face->metrics().height());
//   unsigned g = face->glyphIndex(U'A');                 // 0: the font lacks it
//   SdfGlyph sdf;
//   if (face->renderSdf(g, false, sdf, &why)) ...        // rows top-down, 128 on the outline
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// FreeType's library, set up to render signed distance fields of the given reach.
class FontLibrary {
 public:
  explicit FontLibrary(int spread);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False (with the reason) when FreeType could not start or cannot render distance fields
  // (that needs FreeType 2.11 or later).
  bool ok() const { return handle_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }
  // "2.12.1": the rendering depends on it, so cached glyphs are keyed by it.
  std::string version() const;
  void* handle() const { return handle_; }

 private:
  void* handle_ = nullptr;  // FT_Library
  std::string error_;
};

// A glyph's distance field: 8-bit, rows top-down, 128 on the outline, rising by 128/spread per
// pixel inside and falling as much outside; `left`/`top` place it against the pen at the
// baseline (y up), the padding of `spread` pixels included.
struct SdfGlyph {
  int width = 0, height = 0, left = 0, top = 0;
  std::vector<std::uint8_t> pixels;
};

class FontFace {
 public:
  // Font-unit metrics from the horizontal header.
  struct Metrics {
    int unitsPerEm = 0, ascender = 0, descender = 0, lineGap = 0;
    float height() const { return static_cast<float>(ascender - descender); }
  };

  // Null, with `*why` saying what is wrong, when the file cannot be read (missing, not a plain
  // file, larger than 64 MB) or is not a font FreeType can use.
  static std::unique_ptr<FontFace> open(const FontLibrary& lib, const std::filesystem::path& file,
                                        std::string* why);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const Metrics& metrics() const { return metrics_; }
  // The scale the glyphs are rendered at: pixels per font unit.
  void setPixelsPerUnit(float scale);
  float pixelsPerUnit() const { return scale_; }

  // 0 when the font has no glyph for the code point.
  unsigned glyphIndex(char32_t codepoint) const;
  // The pen advance in pixels at the current scale (0 for a glyph that cannot be read).
  float advance(unsigned glyph) const;
  // The legacy pair kerning in pixels, 0 where the font has none.
  float kerning(unsigned left, unsigned right) const;
  // The glyph's distance field; `embolden` thickens the outline (a bold for fonts without one).
  // False, with `*why`, when the glyph cannot be loaded or rendered, or is far larger than a
  // glyph at this scale can be (a damaged outline). An empty outline (a space) gives true and a
  // 0 x 0 field.
  bool renderSdf(unsigned glyph, bool embolden, SdfGlyph& out, std::string* why) const;
  // How much `embolden` widens the advance, pixels.
  float emboldenAdvance() const;
  // FreeType measures distances from the outline itself, exact for fonts whose contours do not
  // cross (DejaVu), but marred where strokes overlap, as many CJK fonts' do. From the
  // anti-aliased raster instead any outline comes out whole, within about a pixel.
  void setDistanceFromRaster(bool fromRaster) { fromRaster_ = fromRaster; }

 private:
  FontFace() = default;
  std::string bytes_;     // FreeType reads the font from here for the face's whole life
  void* face_ = nullptr;  // FT_Face
  Metrics metrics_;
  float scale_ = 0;
  bool fromRaster_ = false;
};

// FreeType's words for an error code ("invalid table", "unknown file format").
std::string fontErrorText(int code);

}  // namespace platform
