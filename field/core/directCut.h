#pragma once
// The difference of a shape and a cut (a simple loop), worked out without the clipper wherever the
// clipper's own sweep would meet nothing but plain crossings.
//
//   DirectCut direct;
//   Paths loops;
//   switch (direct.subtract(outline, holes, cut, loops)) {
//     case DirectCut::Cut: ...     // loops are the clipper's difference (see below)
//     case DirectCut::Unsure: ...  // ask the clipper
//   }
//
// The clipper sweeps along y. At every vertex height it puts each edge at a whole unit (its TopX
// rounding), and it finds crossings where those positions swap, giving each its own rounded
// intersection point. Within the heights the cut and the edges it crosses span, DirectCut checks
// that the sweep sees nothing but what the true geometry has: every pair of edges keeps its true
// order in the rounded positions (two that pass a line at one place keep their order anyway; a
// corner rounded onto may take part only in ways the sweep's tie rules settle as the truth does),
// no corner touches another edge unless the boundaries plainly cross there, and horizontal edges
// are crossed clear of their ends. It then follows each crossing to the scan line where the sweep
// finds it (past a corner, onto the next edge, as the sweep does) and works out its point as the
// clipper would, and builds the loops by walking the shape's boundary outside the cut and the
// cut's boundary inside the shape, dropping repeated and in-line points as the clipper does.
//
// Outside those heights the sweep meets only the shape's own edges, which come through unchanged.
// The loops of a Cut are the clipper's when its rounding keeps those in order there too, which is
// what ShapeCutter::sweepSeesContact vouches for when it sees no contact in the loops; the caller
// runs that test (as it must anyway, to skip the simplification) and asks the clipper otherwise.
// Loops come in no particular order and from no particular start point. A cut that meets no edge
// and leaves the grass as it was is Unsure too: whether the clipper hands such a shape back
// untouched depends on its sweep over the whole shape.
#include <cstdint>
#include <vector>

#include "field/core/outline.h"

namespace field {

// The clipper's rounding of a double to whole units (half away from zero).
inline ClipperLib::cInt clipperRound(double v) {
  return v < 0 ? static_cast<ClipperLib::cInt>(v - 0.5) : static_cast<ClipperLib::cInt>(v + 0.5);
}

class DirectCut {
 public:
  enum Outcome { Cut, Unsure };

  // `cut` must be a simple loop; anything the clipper would treat in its own way is Unsure.
  Outcome subtract(const Path& outline, const Paths& holes, const Path& cut, Paths& loops);

 private:
  using cInt = ClipperLib::cInt;

  // An edge as the clipper holds it: bot is the end with the larger y.
  struct Edge {
    IntPoint a, b;  // in the loop's order
    cInt botX, botY, topX, topY;
    mutable double dx;  // the clipper's slope, run per rise, once worked out (NaN before)
    // The clipper's slope to the bit (its roundings depend on it); 0 for horizontals, unused.
    double slope() const {
      if (dx != dx)
        dx = horizontal ? 0.0 : static_cast<double>(topX - botX) / static_cast<double>(topY - botY);
      return dx;
    }
    cInt minX, maxX;
    std::uint32_t loop;   // shape loops from 0 (the outline), then the cut
    std::uint32_t index;  // within its loop
    std::uint32_t size;   // its loop's point count
    bool horizontal;
  };
  struct Crossing {
    std::uint32_t loop, edge;  // the shape's loop and edge (index within the loop)
    std::uint32_t cutEdge;
    // Where along each edge, as the fraction tNum / tDen (uNum / uDen) from its first point.
    std::int64_t tNum, tDen, uNum, uDen;
    bool entering;  // the shape's boundary runs into the cut here
    // Proper, or through a corner of the cut (its edge cutEdge starts there) lying on the shape's
    // edge, or through a corner of the shape (its edge `edge` starts there) on the cut's edge, or
    // through a corner the two share (where both those edges start).
    enum Kind : std::uint8_t { Proper, CutCorner, ShapeCorner, SharedCorner } kind = Proper;
    IntPoint at;                    // the clipper's rounded point
    double exactX = 0, exactY = 0;  // and the true one, near enough
    std::uint32_t nextOnLoop = 0, prevOnCut = 0;
    bool visited = false;
  };

  bool prepareCut(const Path& cut);
  bool takeShape(const Path& outline, const Paths& holes);
  void collectEdges();
  static void setEdge(Edge& e, const IntPoint& a, const IntPoint& b, std::uint32_t loop, std::uint32_t index,
                      std::uint32_t size);
  bool findCrossings();
  bool roundCrossings();
  bool sweptCrossing(std::uint32_t& g1, std::uint32_t& g2, size_t line, IntPoint& ip, bool mayMove);
  bool tieAllowed(std::uint32_t f, std::uint32_t g, cInt y) const;
  // The same where one of them has a corner on the line; fLeft: f is truly the left one there.
  bool cornerTieAllowed(std::uint32_t f, std::uint32_t g, cInt y, bool fLeft) const;
  // Whether e and f meet at the corner of a corner crossing at height y.
  bool cornerPair(std::uint32_t f, std::uint32_t g, cInt y) const;
  // The edges through a corner crossing: the shape's or cut's edge the corner lies on, and the
  // corner's own two edges, the one that reaches to smaller y ("out", which the sweep meets
  // after the corner) and the other.
  void cornerEdges(const Crossing& x, std::uint32_t& on, std::uint32_t& in, std::uint32_t& out) const;
  bool findCornerCrossing(std::uint32_t shapeEdge, std::uint32_t cutEdge, bool cutCorner);
  bool findSharedCorner(std::uint32_t shapeEdge, std::uint32_t cutEdge);
  // The edges at a corner: the one that starts there (after), the one that ends there (before),
  // and which of them reaches to smaller y (out) and larger (in).
  void edgesAt(std::uint32_t after, std::uint32_t& in, std::uint32_t& out) const;
  // The other edge of e's loop at its end `corner`.
  std::uint32_t otherAt(const Edge& e, const IntPoint& corner) const;
  // Whether the sweep finds g1 (left before) and g2 crossing exactly at `corner`.
  bool sweptAtCorner(const IntPoint& corner, std::uint32_t g1, std::uint32_t g2);
  bool sweepIsClean();
  bool buildLoops(Paths& loops);
  // Whether e and f meet at a shared corner at height y.
  static bool joint(const Edge& e, const Edge& f, cInt y);
  // Whether p lies inside the cut (1), on its boundary (-1) or outside (0).
  int insideCut(const IntPoint& p) const;

  // The cut as prepared for the last call: counter-clockwise, with its box and edges.
  Path lastCut_, cut_;
  bool lastCutOk_ = false;
  cInt cutMinX_ = 0, cutMaxX_ = 0, cutMinY_ = 0, cutMaxY_ = 0;
  std::vector<Edge> cutEdges_;
  bool cutClearOfItself_ = false;
  std::vector<std::uint32_t> cutByX_;  // the cut's edges by their left ends
  cInt cutWidest_ = 0;                 // the widest of them, in x

  // The shape's loops as the clipper takes them: the caller's, or cleaned copies.
  std::uint32_t shapeLoops_ = 0;
  std::vector<const Path*> loops_;
  Paths cleaned_;
  bool cleanedShape_ = false;
  std::vector<Edge> edges_;  // the shape's edges, then the cut's: the first edgeCount_
  std::uint32_t edgeCount_ = 0;
  std::vector<std::uint32_t> loopStart_;  // first edge of each shape loop in edges_
  std::vector<Crossing> crossings_;
  std::vector<std::uint32_t> order_;
  std::vector<cInt> scanLines_;
  std::vector<std::uint64_t> lineBits_;
  // The sweep's edges within the heights it checks: the sloping ones by their boxes (clipped to
  // those heights), the shape's and the cut's apart, each by left end; the horizontal ones apart.
  struct Box {
    cInt minX, maxX, top, bot;
    std::uint32_t edge;
  };
  std::vector<Box> boxes_, cutBoxes_;
  std::vector<std::uint32_t> levels_;
  std::vector<std::uint8_t> loopCrossed_;
  struct Point {
    double x, y;
  };
  std::vector<Point> exact_;  // the loop being walked, with its crossings where they truly are
  bool changed_ = false;
};

}  // namespace field
