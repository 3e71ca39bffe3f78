#pragma once
// The UI's shared texture: signed-distance-field glyphs of DejaVu Sans (regular and bold) made
// with stb_truetype, and the built-in sprite shapes (white, rounded rectangle, circle). Labels,
// panels and plain colours all sample this one texture, so a canvas of them draws in one call.
// ASCII glyphs are made when the atlas is first used (at start-up); others as they are met.
//
// Glyph cells hold the distance to the outline, 0.5 on the edge, falling to 0 `padding` pixels
// outside and rising to 1 as far inside; that is what makes labels crisp at any scale and what
// the outline width (0..1) is measured against.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/vector.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace platform {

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
  static constexpr float baseSize = 40;  // the pixel height glyphs are made at
  static constexpr float padding = 8;    // distance-field reach around each glyph, pixels
  static constexpr int size = 1024;

  // The process-wide atlas; the first call loads the fonts and makes the ASCII glyphs.
  static UiAtlas& shared();

  // Loads the two faces; false (with a logged error) when a file cannot be read, in which case
  // labels draw nothing rather than fail.
  bool loadFonts(const std::string& regularPath, const std::string& boldPath);
  bool hasFonts() const { return faces_[0].loaded; }

  // A code point the font lacks draws as the font's missing-glyph box.
  const Glyph& glyph(char32_t codepoint, bool bold);
  float kerning(char32_t left, char32_t right, bool bold) const;
  // Line metrics of the regular face, base pixels.
  float ascent() const { return faces_[0].ascent; }
  float descent() const { return faces_[0].descent; }
  float lineHeight() const { return faces_[0].ascent - faces_[0].descent + faces_[0].lineGap; }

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
  struct Face {
    bool loaded = false;
    std::vector<unsigned char> data;
    std::shared_ptr<void> info;  // stbtt_fontinfo
    float scale = 0, ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
  };
  bool allocate(int w, int h, int& x, int& y);
  Glyph make(Face& face, char32_t cp);

  Face faces_[2];
  Texture2DPtr texture_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool full_ = false;
  Vector2 whiteUv_;
  SpritePtr white_, rounded_, circle_;
};

}  // namespace platform
