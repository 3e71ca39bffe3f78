#include "platform/ui/atlas.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/ui/atlasCache.h"
#include "platform/ui/fontFace.h"

namespace platform {

namespace {

// The cache holds at most the whole atlas's alpha and a glyph table; anything larger is not one.
constexpr std::size_t kMaxCacheBytes = std::size_t{8} << 20;

std::uint32_t entryKey(char32_t cp, bool bold) {
  return (static_cast<std::uint32_t>(cp) & 0x7fffffffu) | (bold ? 0x80000000u : 0u);
}

// What a font file is now, for the cache key: a font that changes, appears or goes makes the
// glyphs kept for it stale.
std::string fileIdentity(const std::filesystem::path& file) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec) return "absent";
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return "absent";
  return std::to_string(bytes) + " bytes, written " + std::to_string(written.time_since_epoch().count());
}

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

struct UiAtlas::FontSlot {
  std::filesystem::path file;
  std::string role;  // what labels lose without it, for the one message about it
  std::unique_ptr<FontFace> face;
  bool tried = false;
  bool warnedGlyph = false;
};

UiAtlas::Fonts UiAtlas::systemFonts() {
  return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
           "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"},
          {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};
}

UiAtlas& UiAtlas::shared() {
  static UiAtlas atlas;
  static const bool loaded = atlas.loadFonts(systemFonts());
  (void)loaded;
  return atlas;
}

UiAtlas::UiAtlas() : library_(std::make_unique<FontLibrary>(static_cast<int>(padding))) {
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
  whiteUv_ = {(white->rect.x + 4) / size, (white->rect.y + 4) / size};
  white->rect = Rect(white->rect.x + 3, white->rect.y + 3, 2, 2);
  white_ = white;
  // A rounded rectangle whose corner radius equals its border, for nine-sliced panels.
  constexpr int R = 32;
  auto rounded = sprite(2 * R + 2, 2 * R + 2, R, "rounded rectangle");
  paintShape(*texture_, static_cast<int>(rounded->rect.x), static_cast<int>(rounded->rect.y), 2 * R + 2,
             2 * R + 2, [](float x, float y) {
               float cx = std::clamp(x, float(R), float(R + 2)), cy = std::clamp(y, float(R), float(R + 2));
               return std::hypot(x - cx, y - cy) - R + 0.5f;
             });
  rounded_ = rounded;
  constexpr int C = 128;
  auto circle = sprite(C, C, 0, "circle");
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

bool UiAtlas::loadFonts(const Fonts& fonts) {
  fonts_.clear();
  regularLinks_.clear();
  boldLinks_.clear();
  entries_.clear();
  ascent_ = descent_ = lineGap_ = 0;
  auto add = [&](const std::filesystem::path& file, std::string role) {
    auto slot = std::make_unique<FontSlot>();
    slot->file = file;
    slot->role = std::move(role);
    fonts_.push_back(std::move(slot));
    return static_cast<int>(fonts_.size()) - 1;
  };
  for (std::size_t i = 0; i < fonts.bold.size(); ++i)
    boldLinks_.push_back({add(fonts.bold[i], i == 0 ? "bold labels draw the regular font made thicker"
                                                    : "bold characters only it has draw thickened"),
                          false});
  for (std::size_t i = 0; i < fonts.regular.size(); ++i)
    regularLinks_.push_back(
        {add(fonts.regular[i], i == 0 ? "labels draw no text" : "characters only it has draw as boxes"),
         false});
  for (const Link& l : regularLinks_) boldLinks_.push_back({l.font, true});

  // The first regular font sets the line and the em every font is drawn at; the first bold one
  // opens now too, since nearly every screen has bold text.
  FontFace* primary = regularLinks_.empty() ? nullptr : font(regularLinks_[0].font);
  if (!primary) return false;
  const FontFace::Metrics& m = primary->metrics();
  const float scale = baseSize / m.height();
  ascent_ = m.ascender * scale;
  descent_ = m.descender * scale;
  lineGap_ = m.lineGap * scale;
  if (!fonts.bold.empty()) font(boldLinks_[0].font);
  return true;
}

bool UiAtlas::hasFonts() const {
  return !regularLinks_.empty() && fonts_[regularLinks_[0].font]->face != nullptr;
}

FontFace* UiAtlas::font(int i) {
  FontSlot& slot = *fonts_[i];
  if (slot.tried) return slot.face.get();
  slot.tried = true;
  std::string why;
  slot.face = FontFace::open(*library_, slot.file, &why);
  if (!slot.face) {
    Log::error("Cannot use the font " + slot.file.string() + ": " + why + "; " + slot.role);
    return nullptr;
  }
  // The first regular and bold fonts draw from their outlines, exact for fonts with clean
  // contours like DejaVu's; fallbacks from their rasters, since CJK fonts overlap their strokes.
  slot.face->setDistanceFromRaster(i != regularLinks_[0].font &&
                                   (boldLinks_.empty() || i != boldLinks_[0].font));
  // Every font draws at the first one's em, so a fallback's letters stand as tall as its own.
  if (i == regularLinks_[0].font) {
    slot.face->setPixelsPerUnit(baseSize / slot.face->metrics().height());
  } else if (FontFace* primary = hasFonts() ? fonts_[regularLinks_[0].font]->face.get() : nullptr) {
    const float em = primary->pixelsPerUnit() * primary->metrics().unitsPerEm;
    slot.face->setPixelsPerUnit(em / slot.face->metrics().unitsPerEm);
  } else {
    slot.face->setPixelsPerUnit(baseSize / slot.face->metrics().height());
  }
  return slot.face.get();
}

bool UiAtlas::render(Entry& e, const Link& link, unsigned index) {
  FontSlot& slot = *fonts_[link.font];
  SdfGlyph sdf;
  std::string why;
  if (!slot.face->renderSdf(index, link.embolden, sdf, &why)) {
    if (!slot.warnedGlyph) {
      slot.warnedGlyph = true;
      Log::error("The font " + slot.file.string() + " has a damaged glyph (" + why +
                 "); characters it cannot draw are left out");
    }
    return false;
  }
  ++rendered_;
  e = Entry{};
  e.font = link.font;
  e.index = index;
  e.emboldened = link.embolden;
  Glyph& g = e.glyph;
  g.advance = slot.face->advance(index) + (link.embolden ? slot.face->emboldenAdvance() : 0);
  int x = 0, y = 0;
  if (sdf.width == 0 || sdf.height == 0 || !allocate(sdf.width, sdf.height, x, y)) return true;
  // The field's rows run top-down; the texture's bottom-up.
  for (int r = 0; r < sdf.height; ++r)
    for (int c = 0; c < sdf.width; ++c)
      texture_->setPixel(x + c, y + (sdf.height - 1 - r),
                         Color32{255, 255, 255, sdf.pixels[static_cast<std::size_t>(r) * sdf.width + c]});
  texture_->apply();
  g.x0 = static_cast<float>(sdf.left);
  g.x1 = static_cast<float>(sdf.left + sdf.width);
  g.y1 = static_cast<float>(sdf.top);
  g.y0 = static_cast<float>(sdf.top - sdf.height);
  g.uv0 = {static_cast<float>(x) / size, static_cast<float>(y) / size};
  g.uv1 = {static_cast<float>(x + sdf.width) / size, static_cast<float>(y + sdf.height) / size};
  g.empty = false;
  return true;
}

UiAtlas::Entry UiAtlas::make(char32_t cp, bool bold) {
  Entry e;
  if (!hasFonts()) return e;
  const std::vector<Link>& links = bold ? boldLinks_ : regularLinks_;
  for (const Link& l : links)
    if (FontFace* f = font(l.font))
      if (unsigned index = f->glyphIndex(cp); index != 0 && render(e, l, index)) return e;
  // No font draws it: the first usable font's missing-glyph box.
  for (const Link& l : links)
    if (font(l.font) && render(e, l, 0)) return e;
  return Entry{};
}

const UiAtlas::Entry& UiAtlas::entry(char32_t cp, bool bold) {
  const std::uint32_t key = entryKey(cp, bold);
  auto it = entries_.find(key);
  if (it != entries_.end()) return it->second;
  cacheStale_ = true;
  return entries_.emplace(key, make(cp, bold)).first->second;
}

const Glyph& UiAtlas::glyph(char32_t cp, bool bold) { return entry(cp, bold).glyph; }

bool UiAtlas::covers(char32_t cp, bool bold) {
  if (!hasFonts()) return false;
  for (const Link& l : bold ? boldLinks_ : regularLinks_)
    if (FontFace* f = font(l.font); f && f->glyphIndex(cp) != 0) return true;
  return false;
}

float UiAtlas::kerning(char32_t left, char32_t right, bool bold) {
  const Entry& a = entry(left, bold);
  const Entry& b = entry(right, bold);
  if (a.font < 0 || a.font != b.font || a.emboldened != b.emboldened) return 0;
  // A font opened only to kern would cost a read of the whole file; fallbacks have no kerning.
  const FontFace* f = fonts_[a.font]->face.get();
  return f ? f->kerning(a.index, b.index) : 0;
}

// --- The cache ---

std::string UiAtlas::cacheKey() const {
  std::string key = "atlas ";
  key += std::to_string(size);
  key += ", base size ";
  key += std::to_string(baseSize);
  key += ", padding ";
  key += std::to_string(padding);
  key += ", FreeType ";
  key += library_->version();
  // How the glyphs are made: a change here must not reuse glyphs made the old way.
  key +=
      ", distances from the outline for the first fonts and from the raster for the rest, bold made by "
      "1/24 em";
  for (const auto& f : fonts_) {
    key += '\n';
    key += f->file.string();
    key += ": ";
    key += fileIdentity(f->file);
  }
  key += "\nregular";
  for (const Link& l : regularLinks_) {
    key += ' ';
    key += std::to_string(l.font);
  }
  key += ", bold";
  for (const Link& l : boldLinks_) {
    key += ' ';
    key += std::to_string(l.font);
    if (l.embolden) key += '+';
  }
  return key;
}

bool UiAtlas::useCache(std::filesystem::path file) {
  cacheFile_ = std::move(file);
  cacheStale_ = !entries_.empty();
  // Glyphs already made have their places in the atlas; the file's would overwrite them.
  if (!hasFonts() || !entries_.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::exists(cacheFile_, ec)) return false;
  std::string why;
  auto bytes = readWholeFile(cacheFile_, &why, kMaxCacheBytes);
  if (bytes && applyCache(*bytes, &why)) return true;
  // Stale after a font update, or damaged: either way it heals itself at the next save.
  Log::info("The glyph cache " + cacheFile_.string() + " is not used (" + why + "); glyphs are made again");
  cacheStale_ = true;
  return false;
}

bool UiAtlas::applyCache(const std::string& bytes, std::string* why) {
  auto c = decodeAtlasCache(bytes, cacheKey(), size, static_cast<int>(fonts_.size()), why);
  if (!c) return false;
  // The built-in shapes lie below the first glyph; a file that would put glyphs over them is not ours.
  if (c->shelfY < shelfY_ || (c->shelfY == shelfY_ && c->shelfX < shelfX_)) {
    *why = "its glyphs would cover the built-in shapes";
    return false;
  }
  for (int y = 0; y < c->rows; ++y)
    for (int x = 0; x < size; ++x)
      texture_->setPixel(x, y, Color32{255, 255, 255, c->alpha[static_cast<std::size_t>(y) * size + x]});
  texture_->apply();
  shelfX_ = c->shelfX;
  shelfY_ = c->shelfY;
  shelfH_ = c->shelfHeight;
  for (const CachedGlyph& cg : c->glyphs) {
    Entry e;
    e.font = cg.face;
    e.index = cg.index;
    e.emboldened = cg.emboldened;
    Glyph& g = e.glyph;
    g.advance = cg.advance;
    g.empty = cg.empty;
    if (!cg.empty) {
      g.x0 = static_cast<float>(cg.left);
      g.x1 = static_cast<float>(cg.left + cg.width);
      g.y1 = static_cast<float>(cg.top);
      g.y0 = static_cast<float>(cg.top - cg.height);
      g.uv0 = {static_cast<float>(cg.x) / size, static_cast<float>(cg.y) / size};
      g.uv1 = {static_cast<float>(cg.x + cg.width) / size, static_cast<float>(cg.y + cg.height) / size};
    }
    entries_.emplace(entryKey(cg.codepoint, cg.bold), e);
  }
  return true;
}

bool UiAtlas::saveCache() {
  if (cacheFile_.empty() || !cacheStale_ || !hasFonts()) return true;
  AtlasCacheContents c;
  c.key = cacheKey();
  c.shelfX = shelfX_;
  c.shelfY = shelfY_;
  c.shelfHeight = shelfH_;
  c.rows = std::min(size, shelfY_ + shelfH_);
  c.alpha.resize(static_cast<std::size_t>(c.rows) * size);
  for (int y = 0; y < c.rows; ++y)
    for (int x = 0; x < size; ++x)
      c.alpha[static_cast<std::size_t>(y) * size + x] = texture_->getPixel(x, y).a;
  for (const auto& [key, e] : entries_) {
    CachedGlyph g;
    g.codepoint = key & 0x7fffffffu;
    g.bold = (key & 0x80000000u) != 0;
    g.empty = e.glyph.empty;
    g.emboldened = e.emboldened;
    g.face = e.font;
    g.index = e.index;
    g.advance = e.glyph.advance;
    if (!e.glyph.empty) {
      g.left = static_cast<std::int32_t>(e.glyph.x0);
      g.top = static_cast<std::int32_t>(e.glyph.y1);
      g.x = static_cast<std::int32_t>(std::lround(e.glyph.uv0.x * size));
      g.y = static_cast<std::int32_t>(std::lround(e.glyph.uv0.y * size));
      g.width = static_cast<std::int32_t>(e.glyph.x1 - e.glyph.x0);
      g.height = static_cast<std::int32_t>(e.glyph.y1 - e.glyph.y0);
    }
    c.glyphs.push_back(g);
  }
  // Written beside the file and renamed over it, so a reader never sees half of one.
  std::error_code ec;
  if (cacheFile_.has_parent_path()) std::filesystem::create_directories(cacheFile_.parent_path(), ec);
  // Named for this process, so two copies ending at once never write into one file.
  std::filesystem::path temporary = cacheFile_;
  temporary += ".new-" + std::to_string(::getpid());
  std::string why;
  if (!writeWholeFile(temporary, encodeAtlasCache(c), &why)) {
    Log::info("The glyph cache is not kept: " + why);
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, cacheFile_, ec);
  if (ec) {
    Log::info("The glyph cache is not kept: cannot rename " + temporary.string() + " to " +
              cacheFile_.string() + " (" + ec.message() + ")");
    std::filesystem::remove(temporary, ec);
    return false;
  }
  cacheStale_ = false;
  return true;
}

}  // namespace platform
