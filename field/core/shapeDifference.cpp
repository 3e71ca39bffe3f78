#include "field/core/shapeDifference.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace field {

using namespace ClipperLib;

namespace {

void addShape(Clipper& c, const Path& outline, const Paths& holes) {
  c.AddPath(outline, ptSubject, true);
  for (const Path& h : holes) c.AddPath(h, ptSubject, true);
}

bool sameShape(const Shape& s, const Path& outline, const Paths& holes) {
  if (s.holes.size() != holes.size() || !sameCycle(s.outline, outline)) return false;
  // Holes may come in another order than they were given in.
  std::vector<bool> used(holes.size(), false);
  for (const Path& h : s.holes) {
    bool found = false;
    for (size_t k = 0; k < holes.size() && !found; ++k) {
      if (!used[k] && sameCycle(h, holes[k])) used[k] = found = true;
    }
    if (!found) return false;
  }
  return true;
}

// Whether the difference's raw paths are the shape's own loops, in any order: the cut took nothing.
bool sameLoops(const Paths& paths, const Path& outline, const Paths& holes) {
  if (paths.size() != holes.size() + 1) return false;
  std::vector<bool> used(paths.size(), false);
  auto take = [&](const Path& loop) {
    for (size_t k = 0; k < paths.size(); ++k) {
      if (used[k] || !sameCycle(paths[k], loop)) continue;
      used[k] = true;
      return true;
    }
    return false;
  };
  if (!take(outline)) return false;
  for (const Path& h : holes)
    if (!take(h)) return false;
  return true;
}

double shapeArea(const Path& outline, const Paths& holes) {
  double a = std::fabs(signedAreaTwice(outline));
  for (const Path& h : holes) a -= std::fabs(signedAreaTwice(h));
  return a * 0.5;
}

}  // namespace

Paths differencePaths(const Path& outline, const Path& cut) {
  try {
    Clipper c;
    c.AddPath(outline, ptSubject, true);
    c.AddPath(cut, ptClip, true);
    Paths result;
    c.Execute(ctDifference, result, pftEvenOdd, pftEvenOdd);
    SimplifyPolygons(result, pftPositive);
    return result;
  } catch (const clipperException& e) {
    platform::Log::warning(std::string("cut skipped: ") + e.what());
    return {outline};
  }
}

namespace {

// The lowest point, and of those the leftmost: the reference point of a path's order and start.
bool lowerLeft(const IntPoint& a, const IntPoint& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; }

size_t lowestLeftmost(const Path& p) {
  size_t best = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    if (lowerLeft(p[i], p[best])) best = i;
  }
  return best;
}

}  // namespace

void canonicalStart(Path& path) {
  if (path.size() < 2) return;
  std::rotate(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(lowestLeftmost(path)), path.end());
}

std::vector<Shape> groupShapes(const Paths& paths) {
  std::vector<Shape> shapes;
  groupShapes(Paths(paths), shapes);
  return shapes;
}

void groupShapes(Paths&& paths, std::vector<Shape>& shapes) {
  struct Outer {
    Path* path;
    double area;
  };
  std::vector<Outer> outers;
  std::vector<Path*> holes;
  for (Path& p : paths) {
    if (p.size() < 3) continue;
    double a = signedAreaTwice(p);
    if (a > 0) {
      outers.push_back({&p, a});
    } else if (a < 0) {
      holes.push_back(&p);
    }
  }
  // The library's order of result paths depends on how its input happened to start, so two ways
  // of cutting the same grass could hand the chunk different pieces and make different claims.
  // Largest first, ties to the lower then leftmost reference point, is a fixed rule both follow;
  // start points are fixed the same way, so the same piece triangulates the same whichever way
  // it was cut.
  std::stable_sort(outers.begin(), outers.end(), [](const Outer& a, const Outer& b) {
    if (a.area != b.area) return a.area > b.area;
    return lowerLeft((*a.path)[lowestLeftmost(*a.path)], (*b.path)[lowestLeftmost(*b.path)]);
  });
  std::stable_sort(holes.begin(), holes.end(), [](const Path* a, const Path* b) {
    return lowerLeft((*a)[lowestLeftmost(*a)], (*b)[lowestLeftmost(*b)]);
  });
  shapes.resize(outers.size());
  for (size_t k = 0; k < outers.size(); ++k) {
    shapes[k].outline = std::move(*outers[k].path);
    shapes[k].holes.clear();
    canonicalStart(shapes[k].outline);
  }
  for (Path* h : holes) {
    int best = -1;
    for (size_t s = 0; s < shapes.size(); ++s) {
      // A hole's points lie inside or on its outer; the first point that is not on the boundary
      // decides.
      int inside = -1;
      for (const IntPoint& pt : *h) {
        inside = PointInPolygon(pt, shapes[s].outline);
        if (inside != -1) break;
      }
      if (inside == 0) continue;
      if (best < 0 || outers[s].area < outers[best].area) best = static_cast<int>(s);
    }
    if (best >= 0) {
      shapes[best].holes.push_back(std::move(*h));
      canonicalStart(shapes[best].holes.back());
    }
  }
}

std::vector<Shape> subtractStraight(const Shape& shape, const Path& cut) {
  // A cut that cannot reach the shape leaves it as it is, as ShapeCutter does. Run through the
  // clipper, the shape could still change: a shape an earlier cut left is not always one the
  // library gives back untouched.
  if (cut.size() < 3 || !boundsOf(shape.outline).overlaps(boundsOf(cut))) return {shape};
  try {
    Clipper c;
    addShape(c, shape.outline, shape.holes);
    c.AddPath(cut, ptClip, true);
    Paths result;
    c.Execute(ctDifference, result, pftEvenOdd, pftEvenOdd);
    // A cut that takes nothing leaves the shape as it was, unsimplified, as ShapeCutter does.
    if (sameLoops(result, shape.outline, shape.holes)) return {shape};
    SimplifyPolygons(result, pftPositive);
    return groupShapes(result);
  } catch (const clipperException& e) {
    platform::Log::warning(std::string("cut skipped: ") + e.what());
    return {shape};
  }
}

namespace {

// Within this many units of the origin, the squares below fit 128 bits.
constexpr cInt kPlainRange = cInt{1} << 30;

// Which side of the line a-b the point p lies on: positive to the left, 0 on it.
int side(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
  const Wide d = Wide{b.X - a.X} * (p.Y - a.Y) - Wide{b.Y - a.Y} * (p.X - a.X);
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// Whether p, on the line through a and b, lies on the segment between them.
bool within(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
  return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
         p.Y <= std::max(a.Y, b.Y);
}

// Whether p lies within a unit of the segment a-b.
bool nearSegment(const IntPoint& p, const IntPoint& a, const IntPoint& b) {
  const Wide wx = b.X - a.X, wy = b.Y - a.Y, px = p.X - a.X, py = p.Y - a.Y;
  const Wide along = wx * px + wy * py, length = wx * wx + wy * wy;
  if (along <= 0) return px * px + py * py <= 1;
  if (along >= length) return (p.X - b.X) * Wide{p.X - b.X} + (p.Y - b.Y) * Wide{p.Y - b.Y} <= 1;
  const Wide across = wx * py - wy * px;
  return across * across <= length;
}

// Whether the segments a-b and c-d come within a unit of each other: they cross or touch, or an
// end of one lies within a unit of the other.
bool segmentsNear(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
  const int abc = side(a, b, c), abd = side(a, b, d), cda = side(c, d, a), cdb = side(c, d, b);
  if (abc * abd < 0 && cda * cdb < 0) return true;
  if ((abc == 0 && within(a, b, c)) || (abd == 0 && within(a, b, d)) || (cda == 0 && within(c, d, a)) ||
      (cdb == 0 && within(c, d, b)))
    return true;
  return nearSegment(a, c, d) || nearSegment(b, c, d) || nearSegment(c, a, b) || nearSegment(d, a, b);
}

// Whether p lies inside the closed loop, under the even-odd rule; p must not lie on it.
bool insideLoop(const IntPoint& p, const Path& loop) {
  bool inside = false;
  const size_t n = loop.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const IntPoint& a = loop[j];
    const IntPoint& b = loop[i];
    if ((a.Y > p.Y) == (b.Y > p.Y)) continue;
    // The loop passes the height of p here; count it when it does so to the right of p.
    const int s = side(a, b, p);
    if (b.Y > a.Y ? s > 0 : s < 0) inside = !inside;
  }
  return inside;
}

// Whether an edge of the cut comes within a unit of an edge of the loop. Only edges whose boxes,
// grown by a unit, meet are looked at: most of a chunk's outline lies well away from a circle
// that reaches it.
bool nearLoop(const Path& cut, const OutlineBox& cutBox, const Path& loop) {
  const size_t n = loop.size(), m = cut.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const IntPoint& a = loop[j];
    const IntPoint& b = loop[i];
    const cInt minX = std::min(a.X, b.X) - 1, maxX = std::max(a.X, b.X) + 1;
    const cInt minY = std::min(a.Y, b.Y) - 1, maxY = std::max(a.Y, b.Y) + 1;
    if (maxX < cutBox.minX || minX > cutBox.maxX || maxY < cutBox.minY || minY > cutBox.maxY) continue;
    for (size_t k = 0, l = m - 1; k < m; l = k++) {
      const IntPoint& c = cut[l];
      const IntPoint& d = cut[k];
      if (std::max(c.X, d.X) < minX || std::min(c.X, d.X) > maxX || std::max(c.Y, d.Y) < minY ||
          std::min(c.Y, d.Y) > maxY)
        continue;
      if (segmentsNear(a, b, c, d)) return true;
    }
  }
  return false;
}

bool inPlainRange(const OutlineBox& box) {
  return box.minX > -kPlainRange && box.maxX < kPlainRange && box.minY > -kPlainRange &&
         box.maxY < kPlainRange;
}

}  // namespace

CutPlace placeOfCut(const Path& outline, const Paths& holes, const Path& cut) {
  if (cut.size() < 3) return CutPlace::Apart;  // it encloses nothing
  const OutlineBox cutBox = boundsOf(cut), shapeBox = boundsOf(outline);
  if (!shapeBox.overlaps(cutBox)) return CutPlace::Apart;
  if (outline.size() < 3 || !inPlainRange(cutBox) || !inPlainRange(shapeBox)) return CutPlace::Across;
  // The library rounds every edge to whole units where it meets another's height, so an edge that
  // passes within a unit of another may meet it there: a cut that close is the clipper's to work
  // out, whether or not it truly touches.
  if (nearLoop(cut, cutBox, outline)) return CutPlace::Across;
  for (const Path& h : holes)
    if (h.size() < 3 || !inPlainRange(boundsOf(h)) || nearLoop(cut, cutBox, h)) return CutPlace::Across;
  // The cut's boundary is one closed line that meets no loop of the shape: it lies wholly in the
  // grass or wholly off it, as its first point does (the grass is what the even-odd rule gives,
  // as for the difference).
  const IntPoint& c = cut[0];
  bool inGrass = insideLoop(c, outline);
  for (const Path& h : holes) inGrass ^= insideLoop(c, h);
  if (inGrass) return CutPlace::Across;
  // Off the grass, it cannot part any piece of the grass: each lies wholly inside the cut or wholly
  // outside it, as any point of its boundary does, and every loop bounds a piece.
  const bool covered = insideLoop(outline[0], cut);
  for (const Path& h : holes)
    if (insideLoop(h[0], cut) != covered) return CutPlace::Across;
  return covered ? CutPlace::Covering : CutPlace::Apart;
}

ShapeCutter::Result ShapeCutter::subtract(const Shape& shape, const Path& cut) {
  Result r;
  subtract(shape, cut, r);
  return r;
}

void ShapeCutter::subtract(const Shape& shape, const Path& cut, Result& r) {
  subtract(shape.outline, shape.holes, cut, r);
}

void ShapeCutter::subtract(const Path& outline, const Paths& holes, const Path& cut, Result& r) {
  r.changed = false;
  r.shapes.clear();
  // A cut whose box stays clear of the outline's cannot change it; the sphere query often reports
  // chunks whose outline the circle does not reach.
  if (cut.size() < 3 || !boundsOf(outline).overlaps(boundsOf(cut))) return;
  // Of the rest, the cuts that reach no loop of the shape are settled exactly without the clipper:
  // one that lies off the grass (beside the outline, or in a hole) leaves the shape as it is, one
  // that holds all of it takes it all. Only cuts that cross the shape pay for a clipper run.
  switch (placeOfCut(outline, holes, cut)) {
    case CutPlace::Apart:
      // Only a shape the library would leave alone comes back from it untouched. Its simplification
      // can leave loops that touch (a hole's corner on the outline), and its next difference joins
      // them, however far away the cut.
      if (!contacts_.clean({outline, holes})) break;
      ++counters_.missed;
      return;
    case CutPlace::Covering:
      ++counters_.covered;
      r.changed = true;
      return;
    case CutPlace::Across:
      break;
  }
  try {
    clipper_.Clear();
    clipper_.StrictlySimple(false);
    addShape(clipper_, outline, holes);
    clipper_.AddPath(cut, ptClip, true);
    clipper_.Execute(ctDifference, first_, pftEvenOdd, pftEvenOdd);
    ++counters_.differences;
    counters_.points += static_cast<long long>(outline.size());
    for (const Path& h : holes) counters_.points += static_cast<long long>(h.size());
    // A cut that takes nothing leaves the shape as it was. Simplifying it again could still move
    // it: the library's sweep is not idempotent on outlines that an earlier cut left.
    if (sameLoops(first_, outline, holes)) {
      clipper_.Clear();
      return;
    }
    if (contacts_.needsSecondPass(first_) && contacts_.sweepSeesContact(first_)) {
      ++counters_.secondPasses;
      // What the library's simplification does, on the clipper we already have.
      clipper_.Clear();
      clipper_.StrictlySimple(true);
      clipper_.AddPaths(first_, ptSubject, true);
      clipper_.Execute(ctUnion, second_, pftPositive, pftPositive);
      first_.swap(second_);
    }
  } catch (const clipperException& e) {
    platform::Log::warning(std::string("cut skipped: ") + e.what());
    clipper_.Clear();
    return;
  }
  clipper_.Clear();
  groupShapes(std::move(first_), r.shapes);
  // A cut that only grazed an edge or a corner gives the shape back as it was. Areas cannot tell:
  // rounding the difference's corners can move a vertex and keep the area to the last bit.
  if (r.shapes.size() == 1 && sameShape(r.shapes[0], outline, holes)) {
    r.shapes.clear();
    return;
  }
  r.changed = true;
}

double shapeArea(const Shape& shape) { return shapeArea(shape.outline, shape.holes); }

}  // namespace field
