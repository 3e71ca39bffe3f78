#pragma once
// Cutting a polygon out of a chunk's shape with the clipper.
//
// The result is a list of shapes: each outer outline (counter-clockwise) with the clockwise holes
// that lie inside it. The first shape stays with the chunk; every further one becomes a chunk of
// its own. An empty list means nothing is left.
//
// `subtractStraight` is the plain form: a new clipper per call, the even-odd difference, then the
// library's simplification under the positive fill rule. `ShapeCutter` gives the same result
// with less work: it keeps one clipper, skips cuts that cannot change the shape, and runs the
// simplifying sweep only when the difference left something for it to do. The sweep is not
// optional in general: rounding the difference's intersection points can make edges cross by a
// hair or touch, and the triangulator needs simple outlines. Where it is skipped, the outline
// comes out the same up to its start point.
#include <vector>

#include "field/core/outline.h"

namespace field {

// The plain difference as paths in the library's order, without grouping holes.
Paths differencePaths(const Path& outline, const Path& cut);

// Groups result paths into shapes: outer paths in their order, each hole with the smallest outer
// that contains it.
std::vector<Shape> groupShapes(const Paths& paths);

std::vector<Shape> subtractStraight(const Shape& shape, const Path& cut);

class ShapeCutter {
 public:
  struct Result {
    // False when the cut leaves the shape exactly as it was (it missed it); `shapes` is then empty
    // and the caller keeps its outline and meshes untouched.
    bool changed = false;
    std::vector<Shape> shapes;
  };

  // Never throws: a cut the clipper cannot handle leaves the shape unchanged.
  Result subtract(const Shape& shape, const Path& cut);
  void subtract(const Shape& shape, const Path& cut, Result& out);

 private:
  bool needsSecondPass(const Paths& paths);

  ClipperLib::Clipper clipper_;
  Paths first_, second_;
  std::vector<size_t> order_;
};

// The area of a shape in outline units squared: the outline's less its holes'.
double shapeArea(const Shape& shape);

}  // namespace field
