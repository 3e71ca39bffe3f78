/*
 * Opens fonts through FreeType and turns single glyphs into distance fields. A FontLibrary starts
 * FreeType and sets the reach of the fields; a FontFace opened from it owns the file's bytes and
 * the face that reads them. setPixelsPerUnit comes before advances, kerning or rendering, since
 * all of these use its scale. The library has to outlive its faces, because closing FreeType frees
 * the faces still open in it.
 */
#include "platform/ui/fontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>

#include "platform/core/files.h"

namespace platform {

namespace {

FT_Library lib(void* h) { return static_cast<FT_Library>(h); }
FT_Face ft(void* h) { return static_cast<FT_Face>(h); }

// A font file this large is not a UI font; FreeType need not be handed it.
constexpr std::size_t kMaxFontBytes = std::size_t{64} << 20;

// FreeType's own error texts, taken from its error list the way its header describes.
struct FontError {
  int code;
  const char* text;
};
#undef FTERRORS_H_
// Each entry of FreeType's list expands to one {code, text} row; the name e is dropped. The list's
// start and end macros are empty because the braces are written here.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST
#define FT_ERROR_END_LIST
const FontError kFontErrors[] = {
#include FT_ERRORS_H
};

}  // namespace

std::string fontErrorText(int code) {
  // Module bits aside, the code is one of the list's.
  for (const FontError& e : kFontErrors)
    if (e.code == FT_ERROR_BASE(code)) return e.text;
  // Reached for a code the list does not hold.
  return "FreeType error " + std::to_string(code);
}

// --- FontLibrary ---

FontLibrary::FontLibrary(int spread) {
  FT_Library l = nullptr;
  if (FT_Error e = FT_Init_FreeType(&l)) {
    error_ = "FreeType did not start (" + fontErrorText(e) + ")";
    // handle_ stays null here, so ok() is false and the destructor has nothing to release.
    return;
  }
  // Stored before the properties are set: if they fail, the message can still name the version and
  // the destructor still closes the library.
  handle_ = l;
  FT_Int s = spread;
  FT_Error e = FT_Property_Set(l, "sdf", "spread", &s);
  // Both renderers get the same reach, so fields made from outlines and from rasters are padded
  // alike.
  if (!e) e = FT_Property_Set(l, "bsdf", "spread", &s);
  if (e)
    error_ = "FreeType " + version() + " cannot render distance fields (2.11 or later is needed; " +
             fontErrorText(e) + ")";
}

FontLibrary::~FontLibrary() {
  if (handle_) FT_Done_FreeType(lib(handle_));
}

std::string FontLibrary::version() const {
  if (!handle_) return "none";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(lib(handle_), &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// --- FontFace ---

std::unique_ptr<FontFace> FontFace::open(const FontLibrary& library, const std::filesystem::path& file,
                                         std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return nullptr;
  };
  if (!library.ok()) return fail(library.error());
  std::string error;
  auto bytes = readWholeFile(file, &error, kMaxFontBytes);
  if (!bytes) return fail(error);
  std::unique_ptr<FontFace> f(new FontFace);
  // The bytes move into the face object before FreeType sees them, since it keeps reading from
  // this address and does not copy them.
  f->bytes_ = std::move(*bytes);
  FT_Face face = nullptr;
  FT_Error e = FT_New_Memory_Face(lib(library.handle()), reinterpret_cast<const FT_Byte*>(f->bytes_.data()),
                                  static_cast<FT_Long>(f->bytes_.size()), 0, &face);
  if (e) return fail("FreeType cannot read it (" + fontErrorText(e) + ")");
  // From here on a failed check also closes the face, through the destructor of f.
  f->face_ = face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return fail("it has no outlines to draw");
  if (face->ascender <= face->descender) return fail("its line metrics are damaged");
  f->metrics_.unitsPerEm = face->units_per_EM;
  f->metrics_.ascender = face->ascender;
  f->metrics_.descender = face->descender;
  // With height 2500, ascender 1900 and descender -500 the gap is 2500 - 2400 = 100; a height
  // smaller than the span gives 0.
  f->metrics_.lineGap = std::max(0, face->height - (face->ascender - face->descender));
  return f;
}

FontFace::~FontFace() {
  // Runs before bytes_ is destroyed, so the face never outlives its data.
  if (face_) FT_Done_Face(ft(face_));
}

void FontFace::setPixelsPerUnit(float scale) {
  scale_ = scale;
  const double emPixels = static_cast<double>(scale) * metrics_.unitsPerEm;
  // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: scale 0.02 with 2048 units per em
  // is 40.96 pixels, passed as 2621.
  FT_Set_Char_Size(ft(face_), 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);
}

unsigned FontFace::glyphIndex(char32_t cp) const { return FT_Get_Char_Index(ft(face_), cp); }

float FontFace::advance(unsigned glyph) const {
  FT_Fixed adv = 0;
  // Unscaled, the advance comes in font units, so scale_ alone turns it into pixels without
  // rounding to whole ones.
  if (FT_Get_Advance(ft(face_), glyph, FT_LOAD_NO_SCALE, &adv)) return 0;
  return static_cast<float>(adv) * scale_;
}

float FontFace::kerning(unsigned left, unsigned right) const {
  if (!FT_HAS_KERNING(ft(face_))) return 0;
  FT_Vector k{};
  if (FT_Get_Kerning(ft(face_), left, right, FT_KERNING_UNSCALED, &k)) return 0;
  return static_cast<float>(k.x) * scale_;
}

// A 24th of an em: 2 pixels for an em of 48. renderSdf thickens by the same amount, so advance and
// shape agree.
float FontFace::emboldenAdvance() const { return scale_ * metrics_.unitsPerEm / 24; }

bool FontFace::renderSdf(unsigned glyph, bool embolden, SdfGlyph& out, std::string* why) const {
  // Cleared first, so that a failure or an empty outline leaves a 0 x 0 field and not the previous
  // glyph.
  out = SdfGlyph{};
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  FT_Face face = ft(face_);
  // Hinting would bend the outline to the pixel grid, and an embedded bitmap would leave no
  // outline to measure. The glyph lands in the face's single slot, replacing the one before.
  if (FT_Error e = FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
    return fail(fontErrorText(e));
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return fail("the glyph is not an outline");
  if (slot->outline.n_points == 0) return true;
  if (embolden) {
    const FT_Pos strength = static_cast<FT_Pos>(std::lround(emboldenAdvance() * 64));
    FT_Outline_EmboldenXY(&slot->outline, strength, strength);
  }
  // A damaged outline can span the whole coordinate range; a real glyph stays within a few ems,
  // and the distance pass's time grows with the area.
  FT_BBox box;
  // The control box encloses the curves' control points too, so it is never smaller than the
  // outline.
  FT_Outline_Get_CBox(&slot->outline, &box);
  // In 1/64 pixel like the box: an em of 48 pixels allows 192 pixels, or 12288; below an em of 16
  // the floor of 64 pixels holds.
  const double limit = std::max(4.0 * scale_ * metrics_.unitsPerEm, 64.0) * 64;
  if (box.xMax - box.xMin > limit || box.yMax - box.yMin > limit)
    return fail("the outline is far larger than a glyph");
  // A glyph slot that holds a raster is turned into distances by the raster renderer ("bsdf").
  if (fromRaster_)
    if (FT_Error e = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return fail(fontErrorText(e));
  if (FT_Error e = FT_Render_Glyph(slot, FT_RENDER_MODE_SDF)) return fail(fontErrorText(e));
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY) return fail("the distance field came back in another format");
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int r = 0; r < out.height; ++r) {
    // A negative pitch means the rows are stored bottom-up.
    const int row = b.pitch >= 0 ? r : out.height - 1 - r;
    // Only the width is copied: a bitmap row may be padded to a longer pitch, while out.pixels is
    // packed tight.
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(r) * out.width,
                b.buffer + static_cast<std::ptrdiff_t>(row) * std::abs(b.pitch),
                static_cast<std::size_t>(out.width));
  }
  return true;
}

}  // namespace platform
