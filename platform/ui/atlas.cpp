/*
 * Packs glyph distance fields and the built-in shapes into one texture, shelf by shelf. The
 * constructor places the shapes first, then loadFonts sets up the faces and requests the printable
 * ASCII range. After that, glyph rasterises a code point through make on its first request and
 * caches the result in its face. Space is not given back: once an allocation fails, full_ refuses
 * later ones, and glyphs made from then on keep their advance but draw nothing.
 */
#include "platform/ui/atlas.h"

#include <algorithm>
#include <cmath>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"

namespace platform {

namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A built-in shape drawn with a soft one-pixel edge from its signed distance (negative inside).
template <class Dist>
void paintShape(Texture2D& tex, int x0, int y0, int w, int h, Dist dist) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Sampled at pixel centres. A distance of 0 gives alpha 0.5, while -0.5 or less gives 1 and
      // 0.5 or more gives 0.
      float d = dist(x + 0.5f, y + 0.5f);
      float a = Mathf::clamp01(0.5f - d);
      tex.setPixel(x0 + x, y0 + y, Color32{255, 255, 255, static_cast<std::uint8_t>(a * 255 + 0.5f)});
    }
}

}  // namespace

UiAtlas& UiAtlas::shared() {
  static UiAtlas atlas;
  // A second static, so the fonts load once, after the atlas has been constructed.
  static const bool loaded = atlas.loadFonts(kRegular, kBold);
  (void)loaded;
  return atlas;
}

UiAtlas::UiAtlas() {
  texture_ = std::make_shared<Texture2D>(size, size, Color32{255, 255, 255, 0});
  texture_->name = "UI atlas";
  texture_->wrapMode = WrapMode::Clamp;
  texture_->filterMode = FilterMode::Bilinear;
  auto sprite = [&](int w, int h, float border, const char* name) {
    int x = 0, y = 0;
    allocate(w, h, x, y);
    auto s = std::make_shared<Sprite>();
    s->texture = texture_;
    s->rect =
        Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    s->borderLeft = s->borderBottom = s->borderRight = s->borderTop = border;
    s->name = name;
    return s;
  };
  // White: a solid block whose centre is sampled, so bilinear filtering never reaches its edge.
  auto white = sprite(8, 8, 0, "white");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      texture_->setPixel(static_cast<int>(white->rect.x) + x, static_cast<int>(white->rect.y) + y,
                         {255, 255, 255, 255});
  // Has to come before the rect is narrowed, since that moves rect.x and the +4 counts from the
  // block's original corner.
  whiteUv_ = {(white->rect.x + 4) / size, (white->rect.y + 4) / size};
  // Keeps only the middle 2 by 2 pixels, leaving three white pixels on each side for the filter to
  // blend with.
  white->rect = Rect(white->rect.x + 3, white->rect.y + 3, 2, 2);
  white_ = white;
  // A rounded rectangle whose corner radius equals its border, for nine-sliced panels.
  constexpr int R = 32;
  // 66 pixels a side: two corners of 32 and a middle strip of 2 for slicing to stretch.
  auto rounded = sprite(2 * R + 2, 2 * R + 2, R, "rounded rectangle");
  paintShape(*texture_, static_cast<int>(rounded->rect.x), static_cast<int>(rounded->rect.y), 2 * R + 2,
             2 * R + 2, [](float x, float y) {
               // Clamping finds the nearest point of the inner square from 32 to 34, and the
               // distance to it less the radius follows the rounded outline. At (0.5, 33) that is
               // 31.5 - 32 + 0.5 = 0, so the outermost pixels are half covered.
               float cx = std::clamp(x, float(R), float(R + 2)), cy = std::clamp(y, float(R), float(R + 2));
               return std::hypot(x - cx, y - cy) - R + 0.5f;
             });
  rounded_ = rounded;
  constexpr int C = 128;
  auto circle = sprite(C, C, 0, "circle");
  // The radius is 63 in a cell of 128, which leaves a pixel all round for the soft edge.
  paintShape(*texture_, static_cast<int>(circle->rect.x), static_cast<int>(circle->rect.y), C, C,
             [](float x, float y) { return std::hypot(x - C * 0.5f, y - C * 0.5f) - (C * 0.5f - 1); });
  circle_ = circle;
  texture_->apply();
}

UiAtlas::~UiAtlas() = default;

// Fills a shelf from left to right and opens the next one above the tallest cell so far. The extra
// pixel to the right of and above each cell keeps filtering from picking up a neighbour. On
// failure x and y are left untouched, and full_ then refuses even a cell small enough to fit.
bool UiAtlas::allocate(int w, int h, int& x, int& y) {
  if (full_) return false;
  if (shelfX_ + w + 1 > size) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > size || w + 1 > size) {
    full_ = true;
    Log::error("The UI atlas is full; further glyphs are not drawn");
    return false;
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

bool UiAtlas::loadFonts(const std::string& regularPath, const std::string& boldPath) {
  const std::string paths[2] = {regularPath, boldPath};
  for (int i = 0; i < 2; ++i) {
    Face& f = faces_[i];
    // Also drops the face's cached glyphs, so references handed out by glyph before a reload no
    // longer hold.
    f = Face{};
    std::string why;
    // stb_truetype keeps a pointer into these bytes, so data must stay alive and unmoved for as
    // long as info is used.
    if (auto bytes = readWholeFile(paths[i], &why)) f.data.assign(bytes->begin(), bytes->end());
    auto info = std::make_shared<stbtt_fontinfo>();
    int offset = f.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info.get(), f.data.data(), offset)) {
      Log::error("Cannot read the font " + paths[i] + (why.empty() ? "" : " (" + why + ")") + "; labels " +
                 (i == 0 ? "draw no text" : "draw bold as regular"));
      f = Face{};
      continue;
    }
    f.info = info;
    f.scale = stbtt_ScaleForPixelHeight(info.get(), baseSize);
    int a = 0, d = 0, g = 0;
    // The descent is negative below the baseline, which is why lineHeight subtracts it.
    stbtt_GetFontVMetrics(info.get(), &a, &d, &g);
    f.ascent = a * f.scale;
    f.descent = d * f.scale;
    f.lineGap = g * f.scale;
    f.loaded = true;
  }
  for (char32_t c = 32; c < 127; ++c) {
    glyph(c, false);
    // Without a bold face this finds the regular glyph just cached and takes no more atlas space.
    glyph(c, true);
  }
  return faces_[0].loaded;
}

Glyph UiAtlas::make(Face& face, char32_t cp) {
  Glyph g;
  auto* info = static_cast<stbtt_fontinfo*>(face.info.get());
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(info, static_cast<int>(cp), &adv, &lsb);
  // Set before the bitmap is made, so a space or a glyph that finds no room still moves the pen.
  g.advance = adv * face.scale;
  int w = 0, h = 0, xo = 0, yo = 0;
  // The edge is stored as 128 and each pixel of distance changes it by 128 / 8 = 16, so one pixel
  // outside reads 112 and eight pixels outside reads 0.
  unsigned char* sdf =
      stbtt_GetCodepointSDF(info, face.scale, static_cast<int>(cp), static_cast<int>(padding), 128,
                            128.0f / padding, &w, &h, &xo, &yo);
  // A glyph without an outline, such as a space, has no bitmap.
  if (!sdf) return g;
  int x = 0, y = 0;
  if (allocate(w, h, x, y)) {
    // The bitmap's rows run top-down; the texture's bottom-up.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        texture_->setPixel(x + c, y + (h - 1 - r), Color32{255, 255, 255, sdf[r * w + c]});
    texture_->apply();
    g.x0 = static_cast<float>(xo);
    g.x1 = static_cast<float>(xo + w);
    // yo is the top row's offset from the baseline counted downwards. With yo = -30 and h = 40, y1
    // is 30 and y0 is -10.
    g.y1 = static_cast<float>(-yo);
    g.y0 = static_cast<float>(-(yo + h));
    g.uv0 = {static_cast<float>(x) / size, static_cast<float>(y) / size};
    g.uv1 = {static_cast<float>(x + w) / size, static_cast<float>(y + h) / size};
    g.empty = false;
  }
  stbtt_FreeSDF(sdf, nullptr);
  return g;
}

const Glyph& UiAtlas::glyph(char32_t cp, bool bold) {
  Face& face = faces_[bold && faces_[1].loaded ? 1 : 0];
  auto it = face.glyphs.find(cp);
  if (it != face.glyphs.end()) return it->second;
  Glyph g;
  if (face.loaded) g = make(face, cp);
  // Empty results are cached too, so a glyph the full atlas refused is not tried again. An
  // unordered_map keeps references to its elements valid across inserts, so callers may hold one
  // while requesting others.
  return face.glyphs.emplace(cp, g).first->second;
}

float UiAtlas::kerning(char32_t left, char32_t right, bool bold) const {
  const Face& face = faces_[bold && faces_[1].loaded ? 1 : 0];
  if (!face.loaded) return 0;
  auto* info = static_cast<stbtt_fontinfo*>(face.info.get());
  return stbtt_GetCodepointKernAdvance(info, static_cast<int>(left), static_cast<int>(right)) * face.scale;
}

}  // namespace platform
