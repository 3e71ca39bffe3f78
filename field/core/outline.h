#pragma once
// Outlines: the field's polygons in outline units (100 per world unit), as the clipper's own point
// type, so that cut results go straight back into chunks without conversion.
#include <cstdint>
#include <polyclipping/clipper.hpp>
#include <vector>

#include "platform/core/vector.h"

namespace field {

using IntPoint = ClipperLib::IntPoint;
using Path = ClipperLib::Path;
using Paths = ClipperLib::Paths;

// Outline units per world unit.
inline constexpr float outlineUnitsPerWorldUnit = 100.0f;

// A chunk's shape: the outer outline (counter-clockwise when it comes from the layout or the
// clipper) and the holes that cuts left inside it (clockwise). A shape without holes is exactly the
// plain outline the mesh builder and triangulator were designed around.
struct Shape {
  Path outline;
  Paths holes;
};

// Double-to-int64 truncation toward zero that never invokes undefined behaviour: NaN gives 0 and
// values beyond the clipper's coordinate range saturate at it, so any float input yields a point the
// clipper accepts.
std::int64_t truncToOutlineUnit(double v);

// The outline's points in world units, (X * 0.01, Y * 0.01) computed in single precision; x runs
// along world x and y along world z.
std::vector<platform::Vector2> toWorldPoints(const Path& path);
void toWorldPoints(const Path& path, std::vector<platform::Vector2>& out);

// Twice the signed area in outline units squared; positive for counter-clockwise paths (x right, y
// up). Worked out exactly for any loop within the clipper's range that winds round no point more
// than once (its doubled area is then below 2^127), and rounded once to the nearest double: the
// sign is always right, and the value exact up to 2^53.
double signedAreaTwice(const Path& path);

// The same closed polygon: equal point lists up to the start point.
bool sameCycle(const Path& a, const Path& b);
// The same closed polygons, in any order, each up to its start point.
bool sameCycles(const Paths& a, const Paths& b);

struct OutlineBox {
  std::int64_t minX = 0, minY = 0, maxX = -1, maxY = -1;
  bool empty() const { return maxX < minX || maxY < minY; }
  bool overlaps(const OutlineBox& o) const {
    return !empty() && !o.empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
  }
};
OutlineBox boundsOf(const Path& path);

}  // namespace field
