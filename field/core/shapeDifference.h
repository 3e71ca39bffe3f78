#pragma once
// Cutting a polygon out of a chunk's shape with the clipper.
//
// The result is a list of shapes: each outer outline (counter-clockwise) with the clockwise holes
// that lie inside it, largest first. The first shape stays with the chunk; every further one
// becomes a chunk of its own. An empty list means nothing is left.
//
// `subtractStraight` is the plain form: a new clipper per call, the even-odd difference, then the
// library's simplification under the positive fill rule. `ShapeCutter` gives the same result
// with less work: it keeps one clipper, settles by exact integer geometry the cuts that stay
// clear of the shape's loops (`placeOfCut`: they miss it, or take all of it), and runs the
// simplifying sweep only when the difference left something for it to do (contactChecks.h).
// Every difference that changes a shape is the clipper's. The sweep is not optional in general:
// rounding the difference's intersection points can make edges cross by a hair or touch, and the
// triangulator needs simple outlines. Where it is skipped, the outline comes out the same up to
// its start point.
// Both leave the shape exactly as it was when the cut cannot reach it (their boxes do not meet)
// or takes nothing (the difference gives back the shape's own loops): the library is not
// idempotent on the outlines it made, and running a miss through it again would move them by a
// unit now and then. For the same reason a miss is settled without the clipper only on a shape
// the library would leave alone (ContactChecks::clean).
#include <cstdint>
#include <vector>

#include "field/core/contactChecks.h"
#include "field/core/outline.h"

namespace field {

// The plain difference as paths in the library's order, without grouping holes.
Paths differencePaths(const Path& outline, const Path& cut);

// Groups result paths into shapes, each hole with the smallest outer that contains it. Outer
// outlines come largest first (equal areas: the lower, then leftmost, lowest point first); the
// first shape is the one that stays with the chunk. Every path starts at its lowest, then
// leftmost point, and holes are ordered by that point.
std::vector<Shape> groupShapes(const Paths& paths);
// The same, moving the paths into `shapes` (whose storage is reused).
void groupShapes(Paths&& paths, std::vector<Shape>& shapes);

// Rotates a closed path to start at its lowest, then leftmost point.
void canonicalStart(Path& path);

std::vector<Shape> subtractStraight(const Shape& shape, const Path& cut);

// Where a cut lies against a shape (its outline and holes, filled by the even-odd rule), worked
// out with exact integer arithmetic. A cut is clear of the shape when none of its edges comes
// within a unit of an edge of the shape's loops: the clipper rounds edges to whole units, and
// nearer than that a cut that does not touch may still meet the shape in its hands.
enum class CutPlace {
  Apart,     // clear of the shape, and no grass lies inside the cut: nothing to take
  Covering,  // clear of the shape, and all of the grass lies inside the cut: nothing left
  Across,    // anything else (or coordinates beyond 2^30): the clipper works it out
};
CutPlace placeOfCut(const Path& outline, const Paths& holes, const Path& cut);

class ShapeCutter {
 public:
  struct Result {
    // False when the cut leaves the shape exactly as it was (it missed it); `shapes` is then empty
    // and the caller keeps its outline and meshes untouched.
    bool changed = false;
    std::vector<Shape> shapes;
  };

  // What the cutter has done so far, for benchmarks.
  struct Counters {
    long long missed = 0;        // cuts settled as misses without the clipper
    long long covered = 0;       // cuts settled as taking the whole shape without it
    long long differences = 0;   // cuts that reached the clipper
    long long secondPasses = 0;  // of those, the ones that needed the simplifying sweep
    long long points = 0;        // outline and hole points handed to the clipper
  };
  const Counters& counters() const { return counters_; }

  // Never throws: a cut the clipper cannot handle leaves the shape unchanged.
  Result subtract(const Shape& shape, const Path& cut);
  void subtract(const Shape& shape, const Path& cut, Result& out);
  void subtract(const Path& outline, const Paths& holes, const Path& cut, Result& out);

 private:
  ClipperLib::Clipper clipper_;
  Paths first_, second_;
  ContactChecks contacts_;
  Counters counters_;
};

// The area of a shape in outline units squared: the outline's less its holes'.
double shapeArea(const Shape& shape);

}  // namespace field
