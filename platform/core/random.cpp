/*
 * Generates a repeatable stream of 32-bit words and shapes it into integers, floats and points in
 * or on round shapes. setSeed() expands one number into the four state words, and nextU32()
 * advances them; the other draws are built on it. The functions in Random forward to one shared
 * generator, so adding or removing a draw shifts all later results of that stream.
 */
#include "platform/core/random.h"

#include <cmath>

namespace platform {

namespace {
// Advances x through the reference, so repeated calls give different words from one seed.
std::uint32_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Rng::setSeed(std::uint32_t seed) {
  std::uint64_t x = seed;
  for (auto& s : s_) s = splitmix(x);
  // An all-zero state would produce zeros forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

// xoshiro128**: small, fast, and its output is the same on every compiler and library.
std::uint32_t Rng::nextU32() {
  std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

// The high half of draw times span is always below span: for range(0, 10) a draw of 2^31 gives 5.
// For range(5, 2), v runs from 2 to 4 and the added 1 makes it 3 to 5. Equal bounds consume no
// draw.
int Rng::range(int min, int max) {
  if (min == max) return min;
  bool swapped = min > max;
  std::int64_t lo = swapped ? max : min, hi = swapped ? min : max;
  std::uint64_t span = static_cast<std::uint64_t>(hi - lo);
  // Lemire's multiply-shift: unbiased enough for a game and the same everywhere.
  std::uint64_t r = (static_cast<std::uint64_t>(nextU32()) * span) >> 32;
  std::int64_t v = lo + static_cast<std::int64_t>(r);
  // For min > max the range is (max, min].
  return static_cast<int>(swapped ? v + 1 : v);
}

// Dividing by 2^32 - 1 lets the largest draw give exactly 1.
float Rng::value() { return static_cast<float>(nextU32() / 4294967295.0); }

float Rng::range(float min, float max) {
  float t = value();
  float v = min + (max - min) * t;
  // Guard the inclusive ends against rounding past them.
  float lo = min < max ? min : max, hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

Vector3 Rng::insideUnitSphere() {
  for (;;) {
    // Braces fix the evaluation order as x, y, z; call parentheses would leave it to the compiler.
    // Points in the cube's corners are rejected, so the number of draws per call varies.
    Vector3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Rng::insideUnitCircle() {
  for (;;) {
    Vector2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Rng::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float m = p.magnitude();
    // Points close to the centre are redrawn, since dividing by their tiny length would magnify
    // rounding.
    if (m > 1e-3f) return p / m;
  }
}

namespace Random {
Rng& global() {
  // Constructed on first use with the default seed, so it works even before initState().
  static Rng rng;
  return rng;
}
void initState(std::uint32_t seed) { global().setSeed(seed); }
int range(int min, int max) { return global().range(min, max); }
float range(float min, float max) { return global().range(min, max); }
float value() { return global().value(); }
Vector3 insideUnitSphere() { return global().insideUnitSphere(); }
Vector2 insideUnitCircle() { return global().insideUnitCircle(); }
Vector3 onUnitSphere() { return global().onUnitSphere(); }
}  // namespace Random

}  // namespace platform
