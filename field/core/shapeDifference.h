#pragma once
// Cutting a polygon out of a chunk's shape with the clipper.
//
// The result is a list of shapes: each outer outline (counter-clockwise) with the clockwise holes
// that lie inside it, largest first. The first shape stays with the chunk; every further one
// becomes a chunk of its own. An empty list means nothing is left.
//
// `subtractStraight` is the plain form: a new clipper per call, the even-odd difference, then the
// library's simplification under the positive fill rule. `ShapeCutter` gives the same result
// with less work: it keeps one clipper, skips cuts that cannot change the shape, works out the
// plain ones without the clipper (directCut.h), and runs the simplifying sweep only when the
// difference left something for it to do. The sweep is not optional in general: rounding the
// difference's intersection points can make edges cross by a hair or touch, and the triangulator
// needs simple outlines. Where it is skipped, the outline comes out the same up to its start
// point.
// Both leave the shape exactly as it was when the cut cannot reach it (their boxes do not meet)
// or takes nothing (the difference gives back the shape's own loops): the library is not
// idempotent on the outlines it made, and running a miss through it again would move them by a
// unit now and then.
#include <cstdint>
#include <vector>

#include "field/core/directCut.h"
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
    long long differences = 0;   // cuts that reached the clipper
    long long secondPasses = 0;  // of those, the ones that needed the simplifying sweep
    long long points = 0;        // outline and hole points handed to the clipper
    long long direct = 0;        // cuts worked out without it
  };
  const Counters& counters() const { return counters_; }

  // Whether the library's simplifying sweep would see a contact in paths the difference left: it
  // walks the scan lines the sweep stops at (every vertex height) and, at each, compares the
  // edges' true order with the order of their rounded positions. Touching, crossing, a rounding
  // that makes two edges meet or swap, or an edge's rounded position on a horizontal edge is a
  // contact, and so is whatever it cannot vouch for. Without a contact the simplification gives
  // the paths back as they are, up to their start points. The cutter asks it only where the
  // quicker clearance check could not rule a contact out.
  bool sweepSeesContact(const Paths& paths);
  // The quicker clearance check: false only where no pair of edges comes near enough for the
  // sweep's rounding to make them meet, and no two cross. True says nothing either way.
  bool needsSecondPass(const Paths& paths);
  // Never throws: a cut the clipper cannot handle leaves the shape unchanged.
  Result subtract(const Shape& shape, const Path& cut);
  void subtract(const Shape& shape, const Path& cut, Result& out);
  void subtract(const Path& outline, const Paths& holes, const Path& cut, Result& out);

 private:
  // An edge's extent, in the order of its lowest point.
  struct EdgeBox {
    ClipperLib::cInt minY, maxY, minX, maxX;
    std::uint32_t path, edge;
  };

  DirectCut direct_;
  ClipperLib::Clipper clipper_;
  Paths first_, second_;
  std::vector<EdgeBox> boxes_, sortedBoxes_;
  std::vector<std::uint32_t> starts_;
  // An edge as the sweep holds it: bot is the end with the larger y.
  struct SweepEdge {
    ClipperLib::cInt botX, botY, topX, topY;
    double dx;
    std::uint32_t path, edge;
    int rise;  // +1 when the edge runs toward larger y, -1 otherwise
  };
  struct Level {
    ClipperLib::cInt y, minX, maxX;
    std::uint32_t path, edge;
  };
  std::vector<SweepEdge> sweepEdges_, sortedEdges_;
  std::vector<std::uint64_t> heights_;
  std::vector<__int128> at_;
  std::vector<Level> horizontals_;
  std::vector<ClipperLib::cInt> scanLines_;
  std::vector<std::uint32_t> active_;
  std::vector<ClipperLib::cInt> rounded_;
  Counters counters_;
};

// The area of a shape in outline units squared: the outline's less its holes'.
double shapeArea(const Shape& shape);

}  // namespace field
