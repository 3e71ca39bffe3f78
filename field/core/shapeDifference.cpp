#include "field/core/shapeDifference.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace field {

using namespace ClipperLib;

namespace {

void addShape(Clipper& c, const Shape& shape) {
  c.AddPath(shape.outline, ptSubject, true);
  for (const Path& h : shape.holes) c.AddPath(h, ptSubject, true);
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

std::vector<Shape> groupShapes(const Paths& paths) {
  std::vector<Shape> shapes;
  std::vector<double> outerArea;
  std::vector<const Path*> holes;
  for (const Path& p : paths) {
    if (p.size() < 3) continue;
    double a = signedAreaTwice(p);
    if (a > 0) {
      shapes.push_back(Shape{p, {}});
      outerArea.push_back(a);
    } else if (a < 0) {
      holes.push_back(&p);
    }
  }
  for (const Path* h : holes) {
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
      if (best < 0 || outerArea[s] < outerArea[best]) best = static_cast<int>(s);
    }
    if (best >= 0) shapes[best].holes.push_back(*h);
  }
  return shapes;
}

std::vector<Shape> subtractStraight(const Shape& shape, const Path& cut) {
  try {
    Clipper c;
    addShape(c, shape);
    c.AddPath(cut, ptClip, true);
    Paths result;
    c.Execute(ctDifference, result, pftEvenOdd, pftEvenOdd);
    SimplifyPolygons(result, pftPositive);
    return groupShapes(result);
  } catch (const clipperException& e) {
    platform::Log::warning(std::string("cut skipped: ") + e.what());
    return {shape};
  }
}

namespace {

// The clipper sweeps along y and, at every scan line, rounds the x of each edge that passes it to a
// whole unit. A vertex sits on whole units already, so an edge that passes within half a unit of it
// can be rounded onto it; two edges that both get rounded can meet or swap when less than a unit
// apart. Either is a contact to the library, which then joins, splits or trims there.
constexpr double kVertexReach = 0.5 + 1e-9;
constexpr double kEdgeReach = 1.0 + 1e-9;

struct Span {
  double lo, hi;
};

// Where the edge a-b lies at height y (a range for a horizontal edge).
Span spanAt(const IntPoint& a, const IntPoint& b, double y) {
  if (a.Y == b.Y) return {static_cast<double>(std::min(a.X, b.X)), static_cast<double>(std::max(a.X, b.X))};
  double x = a.X + (y - a.Y) * static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
  return {x, x};
}

double gap(Span p, Span q) { return std::max({0.0, p.lo - q.hi, q.lo - p.hi}); }

// Whether edges a-b and c-d, sharing the heights lo..hi, can touch under the sweep's rounding. At
// lo and hi one of them ends, on whole units; at the whole heights in between, any of which may be
// a scan line, both are rounded. The gap is linear in y, so the heights nearest the ends bound it.
// Neighbours share a joint at lo or hi, which is not a contact; `skipLo` or `skipHi` leaves it out.
bool nearContact(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d, double lo,
                 double hi, bool skipLo, bool skipHi) {
  auto gapAt = [&](double y) { return gap(spanAt(a, b, y), spanAt(c, d, y)); };
  if (!skipLo && gapAt(lo) <= kVertexReach) return true;
  if (!skipHi && gapAt(hi) <= kVertexReach) return true;
  if (hi - lo < 2) return false;
  return gapAt(lo + 1) < kEdgeReach || gapAt(hi - 1) < kEdgeReach;
}

}  // namespace

bool ShapeCutter::needsSecondPass(const Paths& paths) {
  // The simplifying union leaves a lone path alone when nothing in it is close enough for the
  // sweep to see a contact; then the path comes out as it went in, up to its start point, and the
  // sweep can be skipped. The difference's own output often is not that clean: rounding its
  // intersection points can make edges cross by a hair or touch, and a cut can pinch a piece
  // against itself. Every pair of edges that shares a height is checked for such a near contact.
  if (paths.size() != 1) return !paths.empty();
  const Path& path = paths[0];
  const size_t n = path.size();
  if (n < 3) return true;
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = i;
  auto minY = [&](size_t e) { return std::min(path[e].Y, path[(e + 1) % n].Y); };
  std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return minY(a) < minY(b); });
  // Sweep along y: each edge meets only edges that start below its top.
  for (size_t i = 0; i < n; ++i) {
    const size_t e = order_[i];
    const IntPoint& a = path[e];
    const IntPoint& b = path[(e + 1) % n];
    const cInt topE = std::max(a.Y, b.Y);
    for (size_t j = i + 1; j < n && minY(order_[j]) <= topE; ++j) {
      const size_t f = order_[j];
      const IntPoint& c = path[f];
      const IntPoint& d = path[(f + 1) % n];
      const double lo = static_cast<double>(std::max(minY(e), minY(f)));
      const double hi = static_cast<double>(std::min(topE, std::max(c.Y, d.Y)));
      if (lo > hi) continue;
      if (f == (e + 1) % n || e == (f + 1) % n) {
        // Neighbours meet at their joint, which is no contact; elsewhere they come close only as a
        // sharp spike.
        const double joint = static_cast<double>(f == (e + 1) % n ? b.Y : a.Y);
        if (hi > lo && nearContact(a, b, c, d, lo, hi, joint == lo, joint == hi)) return true;
        continue;
      }
      if (nearContact(a, b, c, d, lo, hi, false, false)) return true;
      // Apart at both ends but on swapped sides: they cross in between.
      if ((spanAt(a, b, lo).lo < spanAt(c, d, lo).lo) != (spanAt(a, b, hi).lo < spanAt(c, d, hi).lo)) {
        return true;
      }
    }
  }
  return false;
}

ShapeCutter::Result ShapeCutter::subtract(const Shape& shape, const Path& cut) {
  Result r;
  subtract(shape, cut, r);
  return r;
}

void ShapeCutter::subtract(const Shape& shape, const Path& cut, Result& r) {
  r.changed = false;
  r.shapes.clear();
  OutlineBox shapeBox = boundsOf(shape.outline), cutBox = boundsOf(cut);
  // A cut whose box stays clear of the outline's cannot change it; the sphere query often reports
  // chunks whose outline the circle does not reach.
  if (!shapeBox.overlaps(cutBox) || cut.size() < 3) return;
  try {
    clipper_.Clear();
    clipper_.StrictlySimple(false);
    addShape(clipper_, shape);
    clipper_.AddPath(cut, ptClip, true);
    clipper_.Execute(ctDifference, first_, pftEvenOdd, pftEvenOdd);
    if (needsSecondPass(first_)) {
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
  r.shapes = groupShapes(first_);
  // A difference is never larger than the shape; the same area means the cut only grazed an edge
  // or a corner and the shape stands as it was.
  if (r.shapes.size() == 1 && r.shapes[0].holes.size() == shape.holes.size() &&
      shapeArea(r.shapes[0]) == shapeArea(shape)) {
    r.shapes.clear();
    return;
  }
  r.changed = true;
}

double shapeArea(const Shape& shape) {
  double a = std::fabs(signedAreaTwice(shape.outline));
  for (const Path& h : shape.holes) a -= std::fabs(signedAreaTwice(h));
  return a * 0.5;
}

}  // namespace field
