#include "field/core/shapeDifference.h"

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
    clipper_.StrictlySimple(passes_ == Passes::one);
    addShape(clipper_, shape);
    clipper_.AddPath(cut, ptClip, true);
    clipper_.Execute(ctDifference, first_, pftEvenOdd, pftEvenOdd);
    if (passes_ == Passes::asPlain) {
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
