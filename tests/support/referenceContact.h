#pragma once
// The contact checks of the cutter as they first stood: a full sort of the edges, every pair that
// shares a height. Kept as the reference that the quicker checks (field::ContactChecks) must agree with,
// answer for answer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "field/core/contactChecks.h"
#include "field/core/outline.h"

namespace referenceContact {

using namespace ClipperLib;
using field::Path;
using field::Paths;
using field::Wide;

class Checks {
 public:
  bool needsSecondPass(const Paths& paths);
  bool sweepSeesContact(const Paths& paths);

 private:
  struct EdgeBox {
    ClipperLib::cInt minY, maxY, minX, maxX;
    std::uint32_t path, edge;
  };
  std::vector<EdgeBox> boxes_;
  struct SweepEdge {
    ClipperLib::cInt botX, botY, topX, topY;
    double dx;
    std::uint32_t path, edge;
    int rise;
  };
  struct Level {
    ClipperLib::cInt y, minX, maxX;
    std::uint32_t path, edge;
  };
  std::vector<SweepEdge> sweepEdges_;
  std::vector<Level> horizontals_;
  std::vector<ClipperLib::cInt> scanLines_;
  std::vector<std::uint32_t> active_;
  std::vector<ClipperLib::cInt> rounded_;
};

namespace detail {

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
inline Span spanAt(const IntPoint& a, const IntPoint& b, double y) {
  if (a.Y == b.Y) return {static_cast<double>(std::min(a.X, b.X)), static_cast<double>(std::max(a.X, b.X))};
  double x = a.X + (y - a.Y) * static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
  return {x, x};
}

inline double gap(Span p, Span q) { return std::max({0.0, p.lo - q.hi, q.lo - p.hi}); }

// Whether edges a-b and c-d, sharing the heights lo..hi, can touch under the sweep's rounding. At
// lo and hi one of them ends, on whole units; at the whole heights in between, any of which may be
// a scan line, both are rounded. The gap is linear in y, so the heights nearest the ends bound it.
// Neighbours share a joint at lo or hi, which is not a contact; `skipLo` or `skipHi` leaves it out.
inline bool nearContact(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d, double lo,
                        double hi, bool skipLo, bool skipHi) {
  auto gapAt = [&](double y) { return gap(spanAt(a, b, y), spanAt(c, d, y)); };
  if (!skipLo && gapAt(lo) <= kVertexReach) return true;
  if (!skipHi && gapAt(hi) <= kVertexReach) return true;
  if (hi - lo < 2) return false;
  return gapAt(lo + 1) < kEdgeReach || gapAt(hi - 1) < kEdgeReach;
}

}  // namespace detail
using namespace detail;

inline bool Checks::needsSecondPass(const Paths& paths) {
  // The simplifying union leaves its input alone when nothing in it is close enough for the sweep
  // to see a contact; then every path comes out as it went in, up to its start point, and the
  // sweep can be skipped. The difference's own output often is not that clean: rounding its
  // intersection points can make edges cross by a hair or touch, and a cut can pinch a piece
  // against itself or against a neighbouring piece or hole. Every pair of edges that shares a
  // height, within a path or across paths, is checked for such a near contact.
  if (paths.empty()) return false;
  boxes_.clear();
  for (size_t p = 0; p < paths.size(); ++p) {
    const Path& path = paths[p];
    const size_t n = path.size();
    if (n < 3) return true;
    for (size_t e = 0; e < n; ++e) {
      const IntPoint& a = path[e];
      const IntPoint& b = path[e + 1 == n ? 0 : e + 1];
      boxes_.push_back({std::min(a.Y, b.Y), std::max(a.Y, b.Y), std::min(a.X, b.X), std::max(a.X, b.X),
                        static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(e)});
    }
  }
  std::sort(boxes_.begin(), boxes_.end(), [](const EdgeBox& a, const EdgeBox& b) { return a.minY < b.minY; });
  const size_t count = boxes_.size();
  // Sweep along y: each edge meets only edges that start below its top.
  for (size_t i = 0; i < count; ++i) {
    const EdgeBox& be = boxes_[i];
    const Path& pe = paths[be.path];
    const size_t ne = pe.size();
    const size_t e = be.edge;
    const IntPoint& a = pe[e];
    const IntPoint& b = pe[e + 1 == ne ? 0 : e + 1];
    for (size_t j = i + 1; j < count && boxes_[j].minY <= be.maxY; ++j) {
      const EdgeBox& bf = boxes_[j];
      // Edges whose x ranges lie two units apart or more are farther apart than any rounding
      // reaches at every height, and cannot cross: most pairs end here.
      if (bf.minX - be.maxX >= 2 || be.minX - bf.maxX >= 2) continue;
      const Path& pf = paths[bf.path];
      const size_t nf = pf.size();
      const size_t f = bf.edge;
      const IntPoint& c = pf[f];
      const IntPoint& d = pf[f + 1 == nf ? 0 : f + 1];
      const double lo = static_cast<double>(std::max(be.minY, bf.minY));
      const double hi = static_cast<double>(std::min(be.maxY, bf.maxY));
      if (lo > hi) continue;
      if (be.path == bf.path && (f == (e + 1) % ne || e == (f + 1) % ne)) {
        // Neighbours meet at their joint, which is no contact; elsewhere they come close only as a
        // sharp spike. At a right or wider angle they cannot: going h away from the joint in y,
        // their x differ by at least 2h (the product of their run-to-rise ratios is at least 1),
        // and a shared span of heights is a whole unit at least.
        const bool afterE = f == (e + 1) % ne;
        const IntPoint& j = afterE ? b : a;
        const IntPoint& p = afterE ? a : b;
        const IntPoint& q = afterE ? d : c;
        if (Wide{p.X - j.X} * (q.X - j.X) + Wide{p.Y - j.Y} * (q.Y - j.Y) <= 0) continue;
        const double joint = static_cast<double>(j.Y);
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

inline bool Checks::sweepSeesContact(const Paths& paths) {
  sweepEdges_.clear();
  horizontals_.clear();
  scanLines_.clear();
  for (size_t p = 0; p < paths.size(); ++p) {
    const Path& path = paths[p];
    const size_t n = path.size();
    if (n < 3) return true;
    for (size_t e = 0; e < n; ++e) {
      const IntPoint& a = path[e];
      const IntPoint& b = path[e + 1 == n ? 0 : e + 1];
      const IntPoint& c = path[e + 2 >= n ? e + 2 - n : e + 2];
      // A repeated or collinear point the sweep would drop changes the outline by itself.
      if (a == b || Wide{b.X - a.X} * (c.Y - a.Y) == Wide{b.Y - a.Y} * (c.X - a.X)) return true;
      scanLines_.push_back(a.Y);
      const auto path32 = static_cast<std::uint32_t>(p), edge32 = static_cast<std::uint32_t>(e);
      if (a.Y == b.Y) {
        horizontals_.push_back({a.Y, std::min(a.X, b.X), std::max(a.X, b.X), path32, edge32});
        continue;
      }
      const IntPoint& bot = a.Y > b.Y ? a : b;
      const IntPoint& top = a.Y > b.Y ? b : a;
      // The slope as the clipper works it out, so the rounding below is the clipper's to the bit.
      const double dx = static_cast<double>(top.X - bot.X) / static_cast<double>(top.Y - bot.Y);
      sweepEdges_.push_back({bot.X, bot.Y, top.X, top.Y, dx, path32, edge32, b.Y > a.Y ? 1 : -1});
    }
  }
  std::sort(scanLines_.begin(), scanLines_.end());
  scanLines_.erase(std::unique(scanLines_.begin(), scanLines_.end()), scanLines_.end());
  std::sort(sweepEdges_.begin(), sweepEdges_.end(),
            [](const SweepEdge& a, const SweepEdge& b) { return a.topY < b.topY; });
  std::sort(horizontals_.begin(), horizontals_.end(),
            [](const Level& a, const Level& b) { return a.y != b.y ? a.y < b.y : a.minX < b.minX; });

  // Where an edge lies at height y, exactly: num / den.
  auto num = [](const SweepEdge& e, cInt y) {
    return Wide{e.botX} * (e.botY - e.topY) + Wide{e.topX - e.botX} * (e.botY - y);
  };
  // The order along a scan line; edges level there (leaving one corner) by where they head next.
  auto compare = [&](std::uint32_t i, std::uint32_t j, cInt y) {
    const SweepEdge& a = sweepEdges_[i];
    const SweepEdge& b = sweepEdges_[j];
    const Wide l = num(a, y) * (b.botY - b.topY), r = num(b, y) * (a.botY - a.topY);
    return l < r ? -1 : (l > r ? 1 : 0);
  };
  auto less = [&](std::uint32_t i, std::uint32_t j, cInt y) {
    if (const int c = compare(i, j, y)) return c < 0;
    const SweepEdge& a = sweepEdges_[i];
    const SweepEdge& b = sweepEdges_[j];
    return Wide{a.botX - a.topX} * (b.botY - b.topY) < Wide{b.botX - b.topX} * (a.botY - a.topY);
  };
  // Neighbours in one path meeting at their shared corner, at height y.
  auto joint = [&](std::uint32_t pa, std::uint32_t ea, std::uint32_t pb, std::uint32_t eb, cInt y) {
    if (pa != pb) return false;
    const Path& path = paths[pa];
    const size_t n = path.size();
    if (eb == (ea + 1) % n) return path[eb].Y == y;
    if (ea == (eb + 1) % n) return path[ea].Y == y;
    return false;
  };
  // Where the sweep puts an edge at height y (the clipper's TopX).
  auto rounded = [](const SweepEdge& e, cInt y) {
    return y == e.topY ? e.topX : e.botX + field::clipperRound(e.dx * static_cast<double>(y - e.botY));
  };

  active_.clear();
  size_t nextEdge = 0, nextLevel = 0;
  for (const cInt y : scanLines_) {
    // Edges that ended above this line leave; those still there must keep their order, or two of
    // them crossed in between.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [&](std::uint32_t i) { return sweepEdges_[i].botY < y; }),
                  active_.end());
    for (size_t k = 1; k < active_.size(); ++k)
      if (compare(active_[k], active_[k - 1], y) < 0) return true;
    for (; nextEdge < sweepEdges_.size() && sweepEdges_[nextEdge].topY <= y; ++nextEdge) {
      const auto i = static_cast<std::uint32_t>(nextEdge);
      active_.insert(std::upper_bound(active_.begin(), active_.end(), i,
                                      [&](std::uint32_t a, std::uint32_t b) { return less(a, b, y); }),
                     i);
    }
    rounded_.resize(active_.size());
    for (size_t k = 0; k < active_.size(); ++k) rounded_[k] = rounded(sweepEdges_[active_[k]], y);
    for (size_t k = 1; k < active_.size(); ++k) {
      const SweepEdge& a = sweepEdges_[active_[k - 1]];
      const SweepEdge& b = sweepEdges_[active_[k]];
      if (compare(active_[k - 1], active_[k], y) == 0) {
        // Level here: only a corner's two edges may be.
        if (!joint(a.path, a.edge, b.path, b.edge, y)) return true;
      } else if (rounded_[k - 1] >= rounded_[k]) {
        return true;  // the rounding makes them meet or swap
      }
    }
    // Below this line, each edge must part the grass from the bare ground: counted from the left,
    // the loops' winding is 0 or 1 between any two edges. Otherwise a loop lies in another of
    // its kind, and the simplification would merge or drop it.
    int winding = 0;
    for (const std::uint32_t i : active_) {
      if (sweepEdges_[i].botY <= y) continue;  // ends here
      winding -= sweepEdges_[i].rise;
      if (winding < 0 || winding > 1) return true;
    }
    if (winding != 0) return true;
    // Horizontal edges on this line: nothing else may reach them, and they may not touch.
    for (; nextLevel < horizontals_.size() && horizontals_[nextLevel].y < y; ++nextLevel) {
    }
    for (size_t h = nextLevel; h < horizontals_.size() && horizontals_[h].y == y; ++h) {
      const Level& level = horizontals_[h];
      if (h + 1 < horizontals_.size() && horizontals_[h + 1].y == y && horizontals_[h + 1].minX <= level.maxX)
        return true;
      for (size_t k = 0; k < active_.size(); ++k) {
        const SweepEdge& e = sweepEdges_[active_[k]];
        if (joint(level.path, level.edge, e.path, e.edge, y)) continue;
        const Wide den = e.botY - e.topY, at = num(e, y);
        const bool exactlyOn = at >= Wide{level.minX} * den && at <= Wide{level.maxX} * den;
        if (exactlyOn || (rounded_[k] >= level.minX && rounded_[k] <= level.maxX)) return true;
      }
    }
  }
  return false;
}

}  // namespace referenceContact
