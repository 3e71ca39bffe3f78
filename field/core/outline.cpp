#include "field/core/outline.h"

#include <cmath>

namespace field {

std::int64_t truncToOutlineUnit(double v) {
  // The clipper rejects coordinates beyond its high range with an exception; clamping here keeps
  // absurd radii or positions a harmless, far-away polygon instead.
  constexpr double limit = static_cast<double>(ClipperLib::hiRange);
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= limit) return static_cast<std::int64_t>(ClipperLib::hiRange);
  if (v <= -limit) return -static_cast<std::int64_t>(ClipperLib::hiRange);
  return static_cast<std::int64_t>(v);
}

void toWorldPoints(const Path& path, std::vector<platform::Vector2>& out) {
  out.resize(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    out[i] = {static_cast<float>(path[i].X) * 0.01f, static_cast<float>(path[i].Y) * 0.01f};
  }
}

std::vector<platform::Vector2> toWorldPoints(const Path& path) {
  std::vector<platform::Vector2> out;
  toWorldPoints(path, out);
  return out;
}

double signedAreaTwice(const Path& path) {
  // Each product of two coordinates is exact in 128 bits. The running sum may pass the 128-bit
  // range on its way, so it is kept modulo 2^128, which is exact wherever the total itself lies
  // within the range.
  unsigned __int128 a = 0;
  const size_t n = path.size();
  for (size_t q = 0, p = n - 1; q < n; p = q++) {
    a += static_cast<unsigned __int128>(static_cast<__int128>(path[p].X) * path[q].Y);
    a -= static_cast<unsigned __int128>(static_cast<__int128>(path[q].X) * path[p].Y);
  }
  return static_cast<double>(static_cast<__int128>(a));
}

bool sameCycle(const Path& a, const Path& b) {
  const size_t n = a.size();
  if (b.size() != n) return false;
  if (n == 0) return true;
  // Points may repeat, so one failed start does not settle it: P Q P R against P R P Q fails at
  // shift 0 and matches at shift 2. Direction matters: a reversed loop generally differs.
  for (size_t shift = 0; shift < n; ++shift) {
    if (!(b[shift] == a[0])) continue;
    size_t i = 1;
    while (i < n && a[i] == b[(i + shift) % n]) ++i;
    if (i == n) return true;
  }
  return false;
}

bool sameCycles(const Paths& a, const Paths& b) {
  if (a.size() != b.size()) return false;
  // Each path of b can be matched once, so {P, P} does not equal {P, Q}.
  std::vector<bool> used(b.size(), false);
  for (const Path& p : a) {
    bool found = false;
    for (size_t k = 0; k < b.size() && !found; ++k)
      if (!used[k] && sameCycle(p, b[k])) used[k] = found = true;
    if (!found) return false;
  }
  return true;
}

OutlineBox boundsOf(const Path& path) {
  OutlineBox b;
  // The default box has its maxima below its minima, so it counts as empty and overlaps nothing.
  if (path.empty()) return b;
  b.minX = b.maxX = path[0].X;
  b.minY = b.maxY = path[0].Y;
  for (const auto& p : path) {
    if (p.X < b.minX) b.minX = p.X;
    if (p.X > b.maxX) b.maxX = p.X;
    if (p.Y < b.minY) b.minY = p.Y;
    if (p.Y > b.maxY) b.maxY = p.Y;
  }
  return b;
}

}  // namespace field
