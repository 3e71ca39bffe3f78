/*
 * Turns the contents of the glyph cache into one string of bytes and back, refusing bytes that
 * fail its checks. A file runs: magic, format number, byte-order mark, length-prefixed key, fill
 * marks, glyph records, alpha rows, and a checksum over all before it. The encoder appends fields
 * one by one and the decoder takes them off the front in the same order, so a change to one side
 * needs the same change in the other. The decoder fills a local result and returns it only after
 * the last check, so a caller never gets part of a file.
 */
#include "platform/ui/atlasCache.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace platform {

namespace {

constexpr char kMagic[8] = {'U', 'I', 'A', 'T', 'L', 'A', 'S', 0};
// Records carry no field names or sizes, so a change to their layout needs a new number here;
// otherwise older files would be read with the fields shifted.
constexpr std::uint32_t kFormat = 1;
// Written as it lies in memory: a file from a machine of the other byte order reads as foreign.
constexpr std::uint32_t kByteOrder = 0x01020304;

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

template <class T>
void put(std::string& out, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads fixed-size values off the front of the bytes; every read checks what is left.
struct Reader {
  std::string_view rest;
  template <class T>
  bool take(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (rest.size() < sizeof value) return false;
    std::memcpy(&value, rest.data(), sizeof value);
    rest.remove_prefix(sizeof value);
    return true;
  }
  // Reads the flag as a byte first, since copying a value other than 0 or 1 straight into a bool
  // is undefined behaviour.
  bool take(std::uint8_t& flag, bool& value) {
    if (!take(flag) || flag > 1) return false;
    value = flag == 1;
    return true;
  }
};

// Bytes one glyph takes in the file.
constexpr std::size_t kGlyphBytes = 4 + 3 + 4 + 4 + 4 + 4 * 6;

// The && chain reads left to right and stops at the first failure; its order must match the puts
// in encodeAtlasCache. The one flag byte is scratch for all three bools.
bool readGlyph(Reader& r, CachedGlyph& g) {
  std::uint8_t flag = 0;
  return r.take(g.codepoint) && r.take(flag, g.bold) && r.take(flag, g.empty) && r.take(flag, g.emboldened) &&
         r.take(g.face) && r.take(g.index) && r.take(g.advance) && r.take(g.left) && r.take(g.top) &&
         r.take(g.x) && r.take(g.y) && r.take(g.width) && r.take(g.height);
}

// Why a glyph cannot be one the atlas made, or empty when it can.
std::string glyphProblem(const CachedGlyph& g, int atlasSize, int rows, int faceCount) {
  if (g.codepoint > 0x10FFFF) return "its code point is out of range";
  // -1 is valid: it marks an entry that no font drew.
  if (g.face < -1 || g.face >= faceCount) return "its font is not in the list";
  if (!std::isfinite(g.advance) || std::fabs(g.advance) > 4.0f * atlasSize)
    return "its advance is out of range";
  if (g.empty) return {};
  // Subtracting the width from the atlas size, rather than adding it to x, cannot overflow on huge
  // values. In a 1024-pixel atlas a glyph 30 wide may start at x 994 at most.
  if (g.width <= 0 || g.height <= 0 || g.x < 0 || g.y < 0 || g.x > atlasSize - g.width ||
      g.y > rows - g.height)
    return "it lies outside the atlas";
  if (std::abs(g.left) > atlasSize || std::abs(g.top) > atlasSize) return "its placement is out of range";
  return {};
}

}  // namespace

std::string encodeAtlasCache(const AtlasCacheContents& c) {
  std::string out(kMagic, sizeof kMagic);
  put(out, kFormat);
  put(out, kByteOrder);
  put(out, static_cast<std::uint32_t>(c.key.size()));
  out += c.key;
  put(out, c.shelfX);
  put(out, c.shelfY);
  put(out, c.shelfHeight);
  put(out, c.rows);
  put(out, static_cast<std::uint32_t>(c.glyphs.size()));
  for (const CachedGlyph& g : c.glyphs) {
    put(out, g.codepoint);
    put(out, static_cast<std::uint8_t>(g.bold));
    put(out, static_cast<std::uint8_t>(g.empty));
    put(out, static_cast<std::uint8_t>(g.emboldened));
    put(out, g.face);
    put(out, g.index);
    put(out, g.advance);
    put(out, g.left);
    put(out, g.top);
    put(out, g.x);
    put(out, g.y);
    put(out, g.width);
    put(out, g.height);
  }
  out.append(reinterpret_cast<const char*>(c.alpha.data()), c.alpha.size());
  // The argument is computed before put appends, so the sum covers everything except itself.
  put(out, fnv1a(out));
  return out;
}

std::optional<AtlasCacheContents> decodeAtlasCache(std::string_view bytes, std::string_view key,
                                                   int atlasSize, int faceCount, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<AtlasCacheContents> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::uint64_t sum = 0;
  // This minimum of 16 bytes keeps the subtraction below from wrapping.
  if (bytes.size() < sizeof kMagic + sizeof sum) return fail("it is cut short");
  std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
  bytes.remove_suffix(sizeof sum);
  if (bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
    return fail("it is not a glyph cache");
  if (fnv1a(bytes) != sum) return fail("its checksum does not match");

  Reader r{bytes.substr(sizeof kMagic)};
  std::uint32_t format = 0, order = 0, keyLength = 0;
  if (!r.take(format) || !r.take(order) || !r.take(keyLength)) return fail("it is cut short");
  if (format != kFormat || order != kByteOrder) return fail("it was made by another version");
  if (keyLength > r.rest.size()) return fail("it is cut short");
  AtlasCacheContents c;
  c.key = std::string(r.rest.substr(0, keyLength));
  r.rest.remove_prefix(keyLength);
  // Glyphs name their fonts by position in the list, so they mean something only under the
  // identical key.
  if (c.key != key) return fail("it was made for other fonts or settings");

  std::uint32_t count = 0;
  if (!r.take(c.shelfX) || !r.take(c.shelfY) || !r.take(c.shelfHeight) || !r.take(c.rows) || !r.take(count))
    return fail("it is cut short");
  if (c.shelfX < 0 || c.shelfX > atlasSize || c.shelfY < 0 || c.shelfHeight < 0 ||
      c.shelfHeight > atlasSize - c.shelfY || c.rows < c.shelfY + c.shelfHeight || c.rows > atlasSize)
    return fail("its fill marks lie outside the atlas");
  // Bounds the count before resize allocates for it. A record takes 43 bytes, so 100 bytes left
  // admit 2 glyphs and refuse 3.
  if (count > r.rest.size() / kGlyphBytes) return fail("it is cut short");
  c.glyphs.resize(count);
  for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
    if (!readGlyph(r, c.glyphs[i])) return fail("glyph " + std::to_string(i) + " is damaged");
    if (std::string p = glyphProblem(c.glyphs[i], atlasSize, c.rows, faceCount); !p.empty())
      return fail("glyph " + std::to_string(i) + ": " + p);
  }
  const std::size_t pixels = static_cast<std::size_t>(c.rows) * static_cast<std::size_t>(atlasSize);
  // An exact match, so surplus bytes are refused as well as missing ones: 64 rows of a 1024-pixel
  // atlas need 65536.
  if (r.rest.size() != pixels) return fail("its pixels do not fill the rows it names");
  c.alpha.assign(r.rest.begin(), r.rest.end());
  return c;
}

}  // namespace platform
