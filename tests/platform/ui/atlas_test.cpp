// The glyph atlas: fonts read through FreeType (damaged files included), the font chain, and
// the cache of glyphs kept between runs.
#include "platform/ui/atlas.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/ui/atlasCache.h"
#include "support/tempDir.h"
#include "uiFixture.h"

using namespace platform;
namespace fs = std::filesystem;
using uitest::UiScene;

namespace {

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string fontBytes() {
  auto bytes = readWholeFile(kDejaVu);
  if (!bytes) throw std::runtime_error("DejaVu Sans is not installed (scripts/install-deps installs it)");
  return *bytes;
}

void write(const fs::path& file, const std::string& bytes) {
  std::string why;
  if (!writeWholeFile(file, bytes, &why)) throw std::runtime_error(why);
}

int errorsNaming(const LogCapture& log, const std::string& file) {
  int n = 0;
  for (const LogLine& l : log.lines())
    n += l.level == LogLevel::Error && l.text.find(file) != std::string::npos;
  return n;
}

// The inked (inside the outline) texels of a glyph's cell.
int ink(const UiAtlas& atlas, const Glyph& g) {
  if (g.empty) return 0;
  int n = 0;
  const int x0 = static_cast<int>(std::lround(g.uv0.x * UiAtlas::size)),
            x1 = static_cast<int>(std::lround(g.uv1.x * UiAtlas::size));
  const int y0 = static_cast<int>(std::lround(g.uv0.y * UiAtlas::size)),
            y1 = static_cast<int>(std::lround(g.uv1.y * UiAtlas::size));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += atlas.texture()->getPixel(x, y).a > 128;
  return n;
}

// Where a table lies in a TrueType file, from its directory (big-endian).
std::pair<std::size_t, std::size_t> table(const std::string& font, const char* tag) {
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(font[at + k]);
    return static_cast<std::size_t>(v);
  };
  const std::size_t count = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
  for (std::size_t t = 0; t < count; ++t)
    if (font.compare(12 + 16 * t, 4, tag) == 0) return {u32(12 + 16 * t + 8), u32(12 + 16 * t + 12)};
  throw std::runtime_error(std::string("no ") + tag + " table");
}

const std::u32string kSample = U"The quick brown fox, 0123456789 %!";

}  // namespace

// stb_truetype read past the end of a cut font (a crash, or a heap overflow under ASan). Every
// damaged file now gives at most one message per font and glyphs that are empty or lie in the
// atlas; a font that cannot be opened at all leaves labels without text.
TEST(FontAtlas, DamagedFontsGiveOneMessageAndNeverReadOutsideTheFile) {
  const std::string good = fontBytes();
  const std::uint32_t tables =
      (static_cast<unsigned char>(good[4]) << 8) | static_cast<unsigned char>(good[5]);
  auto flipRuns = [](unsigned seed) {
    return [seed](std::string& b) {
      std::mt19937 rng(seed);
      for (int run = 0; run < 8; ++run) {
        std::size_t at = 12 + rng() % (b.size() - 80);
        for (int k = 0; k < 64; ++k) b[at + k] = static_cast<char>(rng());
      }
    };
  };
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    bool mayOpen;  // false: FreeType must refuse it
  } cases[] = {
      {"cut to 12 bytes", [](std::string& b) { b.resize(12); }, false},
      {"cut to 100 bytes", [](std::string& b) { b.resize(100); }, false},
      {"cut to half", [](std::string& b) { b.resize(b.size() / 2); }, true},
      {"empty", [](std::string& b) { b.clear(); }, false},
      {"table offsets and lengths flipped",
       [&](std::string& b) {
         for (std::uint32_t t = 0; t < tables; ++t)
           for (int k = 8; k < 16; ++k) b[12 + 16 * t + k] ^= static_cast<char>(0xA5);
       },
       true},
      {"every 61st byte flipped",
       [](std::string& b) {
         for (std::size_t i = 12; i < b.size(); i += 61) b[i] ^= static_cast<char>(0xFF);
       },
       true},
      {"outlines scrambled",
       [](std::string& b) {
         auto [at, length] = table(b, "glyf");
         std::mt19937 rng(7);
         for (std::size_t i = at; i < at + length; ++i) b[i] = static_cast<char>(rng());
       },
       true},
      {"random runs, seed 1", flipRuns(1), true},
      {"random runs, seed 2", flipRuns(2), true},
      {"random runs, seed 3", flipRuns(3), true},
  };
  const fs::path dir = test::makeTempDir("fonts");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(bytes);
    const fs::path file = dir / "damaged.ttf";
    write(file, bytes);
    LogCapture log;
    UiAtlas atlas;
    atlas.loadFonts({{file}, {}});
    for (bool bold : {false, true})
      for (char32_t cp : kSample) {
        const Glyph& g = atlas.glyph(cp, bold);
        EXPECT_TRUE(std::isfinite(g.advance) && std::isfinite(g.x0) && std::isfinite(g.y1));
        if (!g.empty) {
          EXPECT_GE(g.uv0.x, 0);
          EXPECT_LE(g.uv1.x, 1);
          EXPECT_GE(g.uv0.y, 0);
          EXPECT_LE(g.uv1.y, 1);
        }
        EXPECT_TRUE(std::isfinite(atlas.kerning(U'T', cp, bold)));
      }
    EXPECT_LE(errorsNaming(log, file.string()), 1) << "one message for the font, not one per glyph";
    if (!c.mayOpen || !atlas.hasFonts()) {
      EXPECT_FALSE(atlas.hasFonts());
      EXPECT_EQ(errorsNaming(log, file.string()), 1);
      EXPECT_TRUE(log.contains("labels draw no text")) << ::testing::PrintToString(log.texts());
      EXPECT_TRUE(atlas.glyph(U'A', false).empty);
      EXPECT_EQ(atlas.glyph(U'A', false).advance, 0);
      EXPECT_EQ(atlas.lineHeight(), 0);
    }
  }
  // Files that are no font at all.
  fs::create_directories(dir / "folder.ttf");
  for (const fs::path& file : {dir / "missing.ttf", dir / "folder.ttf"}) {
    LogCapture log;
    UiAtlas atlas;
    EXPECT_FALSE(atlas.loadFonts({{file}, {}}));
    EXPECT_EQ(errorsNaming(log, file.string()), 1) << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(atlas.glyph(U'A', false).empty);
  }
  fs::remove_all(dir);
}

// The labels of a run whose font cannot be used are laid out and drawn without text, and draw
// again once a usable font is loaded.
TEST_F(UiScene, LabelsDrawNoTextWithAnUnusableFont) {
  const fs::path dir = test::makeTempDir("fonts");
  write(dir / "cut.ttf", fontBytes().substr(0, 100));
  makeScene();
  auto* label =
      element("t", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100})
          ->addComponent<Text>();
  {
    LogCapture log;
    EXPECT_FALSE(UiAtlas::shared().loadFonts({{dir / "cut.ttf"}, {}}));
    label->setText("Best <b>42.00%</b>");
    frame();
    EXPECT_TRUE(label->vertices().empty());
    EXPECT_EQ(label->preferredSize().x, 0);
    EXPECT_EQ(log.count("cut.ttf"), 1);
  }
  EXPECT_TRUE(UiAtlas::shared().loadFonts(UiAtlas::systemFonts()));
  label->setText("Best <b>42.00%</b> ");
  frame();
  EXPECT_EQ(label->vertices().size(), 4u * 10);
  fs::remove_all(dir);
}

// DejaVu has no CJK or Hangul: those come from the fallback, a full em wide, and the bold style
// draws them thicker; a code point no font has is the first font's box.
TEST(FontAtlas, CodePointsDejaVuLacksDrawFromTheFallback) {
  UiAtlas atlas;
  ASSERT_TRUE(atlas.loadFonts(UiAtlas::systemFonts()));
  const float em = UiAtlas::baseSize * 2048 / (1901 + 483);  // DejaVu's em at the base size
  for (char32_t cp : {U'陽', U'翔', U'서', U'연'}) {
    SCOPED_TRACE(static_cast<int>(cp));
    EXPECT_TRUE(atlas.covers(cp, false));
    EXPECT_TRUE(atlas.covers(cp, true));
    const Glyph& regular = atlas.glyph(cp, false);
    const Glyph& bold = atlas.glyph(cp, true);
    EXPECT_NEAR(regular.advance, em, 0.5f) << "a CJK or Hangul glyph is a full em wide";
    EXPECT_GT(bold.advance, regular.advance);
    EXPECT_GT(ink(atlas, regular), 150);
    EXPECT_GT(ink(atlas, bold), ink(atlas, regular) * 1.1) << "bold draws thicker";
    EXPECT_EQ(atlas.kerning(U'A', cp, false), 0) << "no kerning across fonts";
  }
  EXPECT_FALSE(atlas.covers(U'\U0010FFFD', false));
  const Glyph& box = atlas.glyph(U'\U0010FFFD', false);
  EXPECT_FALSE(box.empty);
  EXPECT_LT(box.advance, em * 0.8f);
  EXPECT_LT(atlas.kerning(U'A', U'V', false), -0.5f) << "DejaVu's own pairs still kern";

  // Without the fallback file, Latin is untouched and only the fallback's characters are boxes,
  // named once when first needed.
  LogCapture log;
  UiAtlas missing;
  ASSERT_TRUE(missing.loadFonts({{UiAtlas::systemFonts().regular[0], "/nonexistent/fallback.ttf"}, {}}));
  EXPECT_EQ(log.count("fallback.ttf"), 0);
  EXPECT_FALSE(missing.glyph(U'A', false).empty);
  EXPECT_FALSE(missing.covers(U'陽', false));
  EXPECT_NEAR(missing.glyph(U'陽', false).advance, box.advance, 1e-3f);
  missing.glyph(U'翔', true);
  EXPECT_EQ(log.count("fallback.ttf"), 1);
}

// The fallback's strokes overlap (Hangul's 연 joins its parts over each other); distances measured
// from such an outline flip sign near the joins (13 texels of 연 inked outside the glyph or bare
// inside it). Every CJK and Hangul name glyph's inside matches FreeType's own coverage raster.
TEST(FontAtlas, OverlappingStrokesOfTheFallbackComeOutWhole) {
  const fs::path fallback = UiAtlas::systemFonts().regular.at(1);
  UiAtlas atlas;
  ASSERT_TRUE(atlas.loadFonts(UiAtlas::systemFonts()));
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, fallback.c_str(), 0, &face), 0);
  const double em = UiAtlas::baseSize * 2048.0 / (1901 + 483);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
  for (char32_t cp : {U'陽', U'翔', U'美', U'咲', U'서', U'연'}) {
    SCOPED_TRACE(static_cast<int>(cp));
    const Glyph& g = atlas.glyph(cp, false);
    ASSERT_FALSE(g.empty);
    ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& r = face->glyph->bitmap;
    const int cellX = static_cast<int>(std::lround(g.uv0.x * UiAtlas::size));
    const int cellY = static_cast<int>(std::lround(g.uv0.y * UiAtlas::size));
    const int w = static_cast<int>(g.x1 - g.x0), h = static_cast<int>(g.y1 - g.y0);
    int wrong = 0, inked = 0;
    for (int row = 0; row < h; ++row)  // top-down, as the raster
      for (int col = 0; col < w; ++col) {
        const int X = col + static_cast<int>(g.x0) - face->glyph->bitmap_left;
        const int Y = row - static_cast<int>(g.y1) + face->glyph->bitmap_top;
        const bool inRaster =
            X >= 0 && Y >= 0 && X < static_cast<int>(r.width) && Y < static_cast<int>(r.rows);
        const int coverage = inRaster ? r.buffer[Y * r.pitch + X] : 0;
        const int distance = atlas.texture()->getPixel(cellX + col, cellY + h - 1 - row).a;
        inked += distance > 128;
        wrong += (coverage > 200 && distance < 128) || (coverage < 55 && distance > 128);
      }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(wrong, 0);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// A warm cache gives the same glyphs, in the same places with the same pixels, and renders none;
// glyphs made after it go to free space and are kept at the next save.
TEST(FontAtlas, AWarmCacheRendersNoGlyphAndDrawsTheSame) {
  const fs::path dir = test::makeTempDir("atlascache");
  const fs::path file = dir / "sub" / UiAtlas::cacheFileName;
  const std::u32string text = U"Kwame is out! 陽翔 서연 Åsa";
  UiAtlas cold;
  cold.loadFonts(UiAtlas::systemFonts());
  EXPECT_FALSE(cold.useCache(file));
  for (bool bold : {false, true})
    for (char32_t cp : text) cold.glyph(cp, bold);
  EXPECT_GT(cold.glyphsRendered(), 30);
  ASSERT_TRUE(cold.saveCache());
  ASSERT_TRUE(fs::exists(file));

  UiAtlas warm;
  warm.loadFonts(UiAtlas::systemFonts());
  ASSERT_TRUE(warm.useCache(file));
  for (bool bold : {false, true})
    for (char32_t cp : text) {
      const Glyph& a = cold.glyph(cp, bold);
      const Glyph& b = warm.glyph(cp, bold);
      EXPECT_EQ(a.advance, b.advance);
      EXPECT_EQ(a.empty, b.empty);
      EXPECT_EQ(a.x0, b.x0);
      EXPECT_EQ(a.y1, b.y1);
      EXPECT_EQ(a.uv0, b.uv0);
      EXPECT_EQ(a.uv1, b.uv1);
      EXPECT_EQ(ink(cold, a), ink(warm, b));
      EXPECT_EQ(cold.kerning(U'K', cp, bold), warm.kerning(U'K', cp, bold));
    }
  EXPECT_EQ(warm.glyphsRendered(), 0);
  EXPECT_TRUE(warm.texture()->pixels() == cold.texture()->pixels());

  const Glyph& fresh = warm.glyph(U'Z', true);
  EXPECT_EQ(warm.glyphsRendered(), 1);
  EXPECT_GE(fresh.uv0.y, cold.glyph(U'a', false).uv0.y) << "placed after the cached glyphs, not over them";
  ASSERT_TRUE(warm.saveCache());
  UiAtlas third;
  third.loadFonts(UiAtlas::systemFonts());
  ASSERT_TRUE(third.useCache(file));
  third.glyph(U'Z', true);
  EXPECT_EQ(third.glyphsRendered(), 0);
  fs::remove_all(dir);
}

// A cache that is cut, changed by a byte, made for other fonts, or crafted with a good checksum
// around bad entries is not used: the atlas makes its glyphs again and writes a good file.
TEST(FontAtlas, ADamagedOrStaleCacheIsMadeAgain) {
  const fs::path dir = test::makeTempDir("atlascache");
  const fs::path fontCopy = dir / "font.ttf";
  write(fontCopy, fontBytes());
  const UiAtlas::Fonts fonts{{fontCopy}, {}};
  const fs::path file = dir / UiAtlas::cacheFileName;
  {
    UiAtlas a;
    a.loadFonts(fonts);
    a.useCache(file);
    for (char32_t cp : kSample) a.glyph(cp, false);
    ASSERT_TRUE(a.saveCache());
  }
  const std::string good = *readWholeFile(file);
  // Contents that decode to a given change, re-encoded with a good checksum.
  auto crafted = [&](const std::function<void(AtlasCacheContents&)>& change) {
    // The key follows the magic, the format, the byte-order mark and its own length.
    std::string why;
    std::uint32_t keyLength = 0;
    std::memcpy(&keyLength, good.data() + 16, 4);
    auto contents = decodeAtlasCache(good, good.substr(20, keyLength), UiAtlas::size, 1, &why);
    if (!contents) throw std::runtime_error("the good cache does not decode: " + why);
    change(*contents);
    return encodeAtlasCache(*contents);
  };
  struct Case {
    const char* name;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty", [] { return std::string(); }},
      {"cut to 12 bytes", [&] { return good.substr(0, 12); }},
      {"cut to half", [&] { return good.substr(0, good.size() / 2); }},
      {"a byte flipped in the header",
       [&] {
         std::string b = good;
         b[9] ^= 1;
         return b;
       }},
      {"a byte flipped in the key",
       [&] {
         std::string b = good;
         b[30] ^= 1;
         return b;
       }},
      {"a byte flipped in the glyph table",
       [&] {
         std::string b = good;
         b[good.size() / 8] ^= 1;
         return b;
       }},
      {"a byte flipped in the pixels",
       [&] {
         std::string b = good;
         b[good.size() - 100] ^= 1;
         return b;
       }},
      {"a byte flipped in the checksum",
       [&] {
         std::string b = good;
         b.back() ^= 1;
         return b;
       }},
      {"a glyph outside the atlas",
       [&] { return crafted([](AtlasCacheContents& c) { c.glyphs[3].x = 1020; }); }},
      {"a glyph below the kept rows",
       [&] { return crafted([](AtlasCacheContents& c) { c.glyphs[3].y = c.rows; }); }},
      {"a glyph from no font", [&] { return crafted([](AtlasCacheContents& c) { c.glyphs[2].face = 7; }); }},
      {"an advance that is not a number",
       [&] { return crafted([](AtlasCacheContents& c) { c.glyphs[1].advance = std::nanf(""); }); }},
      {"more rows named than kept", [&] { return crafted([](AtlasCacheContents& c) { c.rows += 1; }); }},
      {"fill marks over the built-in shapes",
       [&] { return crafted([](AtlasCacheContents& c) { c.shelfY = 0, c.shelfX = 0; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(file, c.bytes());
    LogCapture log;
    UiAtlas a;
    a.loadFonts(fonts);
    EXPECT_FALSE(a.useCache(file));
    EXPECT_TRUE(log.contains("glyphs are made again")) << ::testing::PrintToString(log.texts());
    for (char32_t cp : kSample) a.glyph(cp, false);
    EXPECT_GT(a.glyphsRendered(), 20);
    ASSERT_TRUE(a.saveCache());
    UiAtlas b;
    b.loadFonts(fonts);
    EXPECT_TRUE(b.useCache(file)) << "the file is written anew";
  }

  // A font that changes makes the cache stale.
  {
    UiAtlas a;
    a.loadFonts(fonts);
    ASSERT_TRUE(a.useCache(file));
  }
  write(fontCopy, fontBytes() + std::string(4, '\0'));
  UiAtlas changed;
  changed.loadFonts(fonts);
  EXPECT_FALSE(changed.useCache(file));
  changed.glyph(U'A', false);
  EXPECT_EQ(changed.glyphsRendered(), 1);

  // A cache that cannot be written is a warning, not a failure of the run.
  const fs::path blocked = dir / "blocked";
  write(blocked, "a file where the folder would be");
  LogCapture log;
  UiAtlas unwritable;
  unwritable.loadFonts(fonts);
  unwritable.useCache(blocked / UiAtlas::cacheFileName);
  unwritable.glyph(U'A', false);
  EXPECT_FALSE(unwritable.saveCache());
  EXPECT_TRUE(log.contains("The glyph cache is not kept"));
  fs::remove_all(dir);
}
