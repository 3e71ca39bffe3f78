#pragma once
// Whether the clipper's simplifying pass would find anything to do in the paths a difference left.
//
//   ContactChecks checks;
//   if (checks.needsSecondPass(raw) && checks.sweepSeesContact(raw)) { /* simplify */ }
//
// The library sweeps along y and stops at every vertex height (a scan line). There it puts each
// edge at a whole unit, rounding half away from zero, and where two edges meet, swap or lie on a
// horizontal edge it joins, splits or trims the outlines. The simplification is needed only when
// the paths hold such a contact; without one it gives them back as they are, up to their start
// points. These checks model that sweep and nothing more of the library: the heights it stops at,
// its rounding, and exact integer order. The floating-point steps (the rounding above) must be
// those of the library, so the whole field/core target is built without fused multiply-adds.
#include <cstdint>
#include <vector>

#include "field/core/outline.h"

namespace field {

// Products of coordinates and of their differences, exact over the clipper's whole range.
using Wide = __int128;

// The clipper's rounding of a double to whole units (half away from zero).
inline ClipperLib::cInt clipperRound(double v) {
  return v < 0 ? static_cast<ClipperLib::cInt>(v - 0.5) : static_cast<ClipperLib::cInt>(v + 0.5);
}

// The heights a sweep stops at, each once and in order. A cut's pieces mostly span a few hundred
// units of height: heights that span less than 64 units per height marked (and a few thousand
// more) go into a bit set, which beats a comparison sort whose branches the processor cannot
// foresee; wider spans are sorted.
class ScanLines {
 public:
  // Starts over for about `marks` heights, all within low..high.
  void start(ClipperLib::cInt low, ClipperLib::cInt high, std::size_t marks);
  void mark(ClipperLib::cInt y) {
    if (!dense_) {
      lines_.push_back(y);
      return;
    }
    const auto at = static_cast<std::uint64_t>(y - low_);
    words_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  // Whether the heights went into the bit set: then they span few enough units to count into place.
  bool dense() const { return dense_; }
  // The marked heights, in order, each once.
  const std::vector<ClipperLib::cInt>& lines();

 private:
  ClipperLib::cInt low_ = 0;
  bool dense_ = false;
  std::vector<std::uint64_t> words_;
  std::vector<ClipperLib::cInt> lines_;
};

// The loops the checks look at: a list of paths, or a shape's outline and its holes, unmoved.
class Loops {
 public:
  Loops(const Paths& paths) : rest_(&paths) {}  // NOLINT: a list of paths is a list of loops
  Loops(const Path& outline, const Paths& holes) : first_(&outline), rest_(&holes) {}
  std::size_t size() const { return (first_ ? 1 : 0) + rest_->size(); }
  bool empty() const { return size() == 0; }
  const Path& operator[](std::size_t i) const {
    if (!first_) return (*rest_)[i];
    return i == 0 ? *first_ : (*rest_)[i - 1];
  }

 private:
  const Path* first_ = nullptr;
  const Paths* rest_;
};

class ContactChecks {
 public:
  // The quick clearance check: false only where no pair of edges comes near enough for the sweep's
  // rounding to make them meet, and no two cross. True says nothing either way.
  bool needsSecondPass(const Loops& paths);
  // The exact sweep: walks the scan lines (every vertex height) and, at each, compares the edges'
  // true order with the order of their rounded positions. Touching, crossing, a rounding that makes
  // two edges meet or swap, an edge's rounded position on a horizontal edge, or a loop inside
  // another of its kind is a contact, and so is whatever it cannot vouch for. Asked only where the
  // clearance check could not rule a contact out.
  bool sweepSeesContact(const Loops& paths);
  // Whether the library would give these loops back as they are: no point it would drop, and no
  // contact. The clipper's own differences never hold such a point, so the two checks above need
  // not look for one first; loops kept from earlier cuts can (its simplification may leave one
  // where it parts two loops).
  bool clean(const Loops& paths) {
    return !dropsAPoint(paths) && (!needsSecondPass(paths) || !sweepSeesContact(paths));
  }

 private:
  // Whether a loop has fewer than three points, or a repeated point or one in line with its
  // neighbours, which the sweep would drop.
  static bool dropsAPoint(const Loops& paths);

  // An edge's extent, in the order of its lowest point.
  struct EdgeBox {
    ClipperLib::cInt minY, maxY, minX, maxX;
    std::uint32_t path, edge;
  };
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

  std::vector<EdgeBox> boxes_, sortedBoxes_;
  std::vector<std::uint32_t> starts_;
  std::vector<SweepEdge> sweepEdges_, sortedEdges_;
  std::vector<Level> horizontals_;
  ScanLines scanLines_;
  std::vector<std::uint32_t> active_;
  std::vector<Wide> at_;
  std::vector<ClipperLib::cInt> rounded_;
};

}  // namespace field
