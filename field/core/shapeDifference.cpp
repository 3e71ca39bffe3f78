#include "field/core/shapeDifference.h"

#include <algorithm>
#include <bit>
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

// The same answer as nearContact(a, b, c, d, lo, hi, false, false) or the edges lying on swapped
// sides at lo and at hi (they cross in between), with each span worked out once. `small` says every
// coordinate lies within 2^32 units, where the doubles are good to far better than a thousandth
// of a unit: then the gap, linear in y, cannot drop below a unit inside when it is at least 1.5 at
// both ends on the same side, and the heights next to the ends need no look.
bool apartEdgesMeet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d, double lo,
                    double hi, bool small) {
  const Span abLo = spanAt(a, b, lo), cdLo = spanAt(c, d, lo);
  const double gapLo = gap(abLo, cdLo);
  if (gapLo <= kVertexReach) return true;
  const Span abHi = spanAt(a, b, hi), cdHi = spanAt(c, d, hi);
  const double gapHi = gap(abHi, cdHi);
  if (gapHi <= kVertexReach) return true;
  const bool swapped = (abLo.lo < cdLo.lo) != (abHi.lo < cdHi.lo);
  if (swapped) return true;
  if (hi - lo < 2 || (small && gapLo >= 1.5 && gapHi >= 1.5)) return false;
  auto gapAt = [&](double y) { return gap(spanAt(a, b, y), spanAt(c, d, y)); };
  return gapAt(lo + 1) < kEdgeReach || gapAt(hi - 1) < kEdgeReach;
}

}  // namespace

namespace {

// Whether neighbours e (a-b) and f (c-d) of one path, meeting at a joint, come near each other
// anywhere but at that joint. `fAfterE` says f follows e, so the joint is b = c; otherwise d = a.
bool neighboursNear(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d,
                    bool fAfterE) {
  // They meet at their joint, which is no contact; elsewhere they come close only as a sharp
  // spike. At a right or wider angle they cannot: going h away from the joint in y, their x differ
  // by at least 2h (the product of their run-to-rise ratios is at least 1), and a shared span of
  // heights is a whole unit at least.
  const IntPoint& j = fAfterE ? b : a;
  const IntPoint& p = fAfterE ? a : b;
  const IntPoint& q = fAfterE ? d : c;
  using Wide = __int128;  // exact over the clipper's whole range
  if (Wide{p.X - j.X} * (q.X - j.X) + Wide{p.Y - j.Y} * (q.Y - j.Y) <= 0) return false;
  const double lo = static_cast<double>(std::max(std::min(a.Y, b.Y), std::min(c.Y, d.Y)));
  const double hi = static_cast<double>(std::min(std::max(a.Y, b.Y), std::max(c.Y, d.Y)));
  const double joint = static_cast<double>(j.Y);
  return hi > lo && nearContact(a, b, c, d, lo, hi, joint == lo, joint == hi);
}

}  // namespace

bool ShapeCutter::needsSecondPass(const Paths& paths) {
  // The simplifying union leaves its input alone when nothing in it is close enough for the sweep
  // to see a contact; then every path comes out as it went in, up to its start point, and the
  // sweep can be skipped. The difference's own output often is not that clean: rounding its
  // intersection points can make edges cross by a hair or touch, and a cut can pinch a piece
  // against itself or against a neighbouring piece or hole. Every pair of edges that shares a
  // height, within a path or across paths, is checked for such a near contact.
  if (paths.empty()) return false;
  boxes_.clear();
  cInt lowY = 0, highY = 0, farthest = 0;
  for (size_t p = 0; p < paths.size(); ++p) {
    const Path& path = paths[p];
    const size_t n = path.size();
    if (n < 3) return true;
    if (p == 0) lowY = highY = path[0].Y;
    for (size_t e = 0; e < n; ++e) {
      const IntPoint& a = path[e];
      const IntPoint& b = path[e + 1 == n ? 0 : e + 1];
      const IntPoint& c = path[e + 2 >= n ? e + 2 - n : e + 2];
      // Neighbours always share a height and lie within reach in x: they are settled here, path by
      // path, and passed over in the sweep below.
      if (neighboursNear(a, b, b, c, true)) return true;
      lowY = std::min(lowY, a.Y);
      highY = std::max(highY, a.Y);
      farthest = std::max({farthest, a.X < 0 ? -a.X : a.X, a.Y < 0 ? -a.Y : a.Y});
      boxes_.push_back({std::min(a.Y, b.Y), std::max(a.Y, b.Y), std::min(a.X, b.X), std::max(a.X, b.X),
                        static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(e)});
    }
  }
  // In the order of the lowest points. The heights of a cut's pieces mostly span a few hundred
  // units, and counting them into place beats a comparison sort, whose branches the processor
  // cannot foresee; few edges or wide spans sort the boxes themselves.
  const size_t count = boxes_.size();
  const auto span = static_cast<std::uint64_t>(highY) - static_cast<std::uint64_t>(lowY);
  if (count > 16 && span < 8 * count + 256) {
    starts_.assign(span + 2, 0);
    for (const EdgeBox& box : boxes_) ++starts_[static_cast<std::uint64_t>(box.minY - lowY) + 1];
    for (size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    sortedBoxes_.resize(count);
    for (const EdgeBox& box : boxes_)
      sortedBoxes_[starts_[static_cast<std::uint64_t>(box.minY - lowY)]++] = box;
    boxes_.swap(sortedBoxes_);
  } else {
    std::sort(boxes_.begin(), boxes_.end(),
              [](const EdgeBox& a, const EdgeBox& b) { return a.minY < b.minY; });
  }
  const bool small = farthest < (cInt{1} << 32);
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
      // reaches at every height, and cannot cross: most pairs end here, and neighbours were
      // settled above. The tests are combined without branching: which pairs pass follows no
      // pattern the processor could learn, and few do.
      const size_t f = bf.edge;
      const size_t apart = e > f ? e - f : f - e;
      const bool neighbours = (be.path == bf.path) & ((apart == 1) | (apart + 1 == ne));
      if (((bf.minX - be.maxX < 2) & (be.minX - bf.maxX < 2)) & !neighbours) {
        const Path& pf = paths[bf.path];
        const size_t nf = pf.size();
        const IntPoint& c = pf[f];
        const IntPoint& d = pf[f + 1 == nf ? 0 : f + 1];
        const double lo = static_cast<double>(std::max(be.minY, bf.minY));
        const double hi = static_cast<double>(std::min(be.maxY, bf.maxY));
        if (apartEdgesMeet(a, b, c, d, lo, hi, small)) return true;
      }
    }
  }
  return false;
}

namespace {

using Wide = __int128;  // exact products over the clipper's whole range

}  // namespace

bool ShapeCutter::sweepSeesContact(const Paths& paths) {
  sweepEdges_.clear();
  horizontals_.clear();
  scanLines_.clear();
  cInt lowY = 0, highY = 0, farthest = 0;
  for (size_t p = 0; p < paths.size(); ++p) {
    const Path& path = paths[p];
    const size_t n = path.size();
    if (n < 3) return true;
    if (p == 0) lowY = highY = path[0].Y;
    for (size_t e = 0; e < n; ++e) {
      const IntPoint& a = path[e];
      const IntPoint& b = path[e + 1 == n ? 0 : e + 1];
      const IntPoint& c = path[e + 2 >= n ? e + 2 - n : e + 2];
      // A repeated or collinear point the sweep would drop changes the outline by itself.
      if (a == b || Wide{b.X - a.X} * (c.Y - a.Y) == Wide{b.Y - a.Y} * (c.X - a.X)) return true;
      lowY = std::min(lowY, a.Y);
      highY = std::max(highY, a.Y);
      farthest = std::max({farthest, a.X < 0 ? -a.X : a.X, a.Y < 0 ? -a.Y : a.Y});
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
  // The scan lines, each vertex height once, and the edges in the order they enter. A cut's pieces
  // mostly span a few hundred units of height: marking the heights in a bit set and counting the
  // edges into place then beats comparison sorts, whose branches the processor cannot foresee.
  // Which of the edges entering at one height goes first plays no part: the sweep places each by
  // its position and heading, and two it cannot tell apart are a contact whatever their order.
  const auto span = static_cast<std::uint64_t>(highY) - static_cast<std::uint64_t>(lowY);
  const size_t points = sweepEdges_.size() + horizontals_.size();
  if (span < 64 * points + 4096) {
    heights_.assign(span / 64 + 1, 0);
    for (const SweepEdge& e : sweepEdges_) {
      const auto at = static_cast<std::uint64_t>(e.topY - lowY);
      heights_[at / 64] |= std::uint64_t{1} << (at % 64);
      const auto bot = static_cast<std::uint64_t>(e.botY - lowY);
      heights_[bot / 64] |= std::uint64_t{1} << (bot % 64);
    }
    for (const Level& l : horizontals_) {
      const auto at = static_cast<std::uint64_t>(l.y - lowY);
      heights_[at / 64] |= std::uint64_t{1} << (at % 64);
    }
    for (size_t w = 0; w < heights_.size(); ++w) {
      for (std::uint64_t bits = heights_[w]; bits; bits &= bits - 1)
        scanLines_.push_back(lowY + static_cast<cInt>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
    }
    starts_.assign(span + 2, 0);
    for (const SweepEdge& e : sweepEdges_) ++starts_[static_cast<std::uint64_t>(e.topY - lowY) + 1];
    for (size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    sortedEdges_.resize(sweepEdges_.size());
    for (const SweepEdge& e : sweepEdges_)
      sortedEdges_[starts_[static_cast<std::uint64_t>(e.topY - lowY)]++] = e;
    sweepEdges_.swap(sortedEdges_);
  } else {
    for (const SweepEdge& e : sweepEdges_) scanLines_.push_back(e.topY);
    for (const SweepEdge& e : sweepEdges_) scanLines_.push_back(e.botY);
    for (const Level& l : horizontals_) scanLines_.push_back(l.y);
    std::sort(scanLines_.begin(), scanLines_.end());
    scanLines_.erase(std::unique(scanLines_.begin(), scanLines_.end()), scanLines_.end());
    std::sort(sweepEdges_.begin(), sweepEdges_.end(),
              [](const SweepEdge& a, const SweepEdge& b) { return a.topY < b.topY; });
  }
  std::sort(horizontals_.begin(), horizontals_.end(),
            [](const Level& a, const Level& b) { return a.y != b.y ? a.y < b.y : a.minX < b.minX; });

  // Where an edge lies at height y, exactly: num / den. Each active edge's is worked out once per
  // scan line and kept in at_, beside active_. Within 2^30 units of the origin, as the field is,
  // num fits 64 bits and each product below is a single multiplication.
  const bool small = farthest < (cInt{1} << 30);
  auto num = [small](const SweepEdge& e, cInt y) -> Wide {
    if (small) return e.botX * (e.botY - e.topY) + (e.topX - e.botX) * (e.botY - y);
    return Wide{e.botX} * (e.botY - e.topY) + Wide{e.topX - e.botX} * (e.botY - y);
  };
  auto times = [small](const Wide& n, cInt d) { return small ? Wide{static_cast<cInt>(n)} * d : n * d; };
  // The order along a scan line of edges i and j at positions ni and nj there.
  auto compare = [&](std::uint32_t i, const Wide& ni, std::uint32_t j, const Wide& nj) {
    const Wide l = times(ni, sweepEdges_[j].botY - sweepEdges_[j].topY);
    const Wide r = times(nj, sweepEdges_[i].botY - sweepEdges_[i].topY);
    return l < r ? -1 : (l > r ? 1 : 0);
  };
  // Edges level there (leaving one corner) go by where they head next.
  auto less = [&](std::uint32_t i, const Wide& ni, std::uint32_t j, const Wide& nj) {
    if (const int c = compare(i, ni, j, nj)) return c < 0;
    const SweepEdge& a = sweepEdges_[i];
    const SweepEdge& b = sweepEdges_[j];
    return Wide{a.botX - a.topX} * (b.botY - b.topY) < Wide{b.botX - b.topX} * (a.botY - a.topY);
  };
  // Neighbours in one path meeting at their shared corner, at height y.
  auto joint = [&](std::uint32_t pa, std::uint32_t ea, std::uint32_t pb, std::uint32_t eb, cInt y) {
    if (pa != pb) return false;
    const Path& path = paths[pa];
    const size_t n = path.size();
    if (eb == (ea + 1 == n ? 0 : ea + 1)) return path[eb].Y == y;
    if (ea == (eb + 1 == n ? 0 : eb + 1)) return path[ea].Y == y;
    return false;
  };
  // Where the sweep puts an edge at height y (the clipper's TopX).
  auto rounded = [](const SweepEdge& e, cInt y) {
    return y == e.topY ? e.topX : e.botX + clipperRound(e.dx * static_cast<double>(y - e.botY));
  };

  active_.clear();
  at_.clear();
  size_t nextEdge = 0, nextLevel = 0;
  for (const cInt y : scanLines_) {
    // Edges that ended above this line leave; those still there must keep their order, or two of
    // them crossed in between.
    size_t kept = 0;
    for (size_t k = 0; k < active_.size(); ++k) {
      if (sweepEdges_[active_[k]].botY < y) continue;
      active_[kept] = active_[k];
      at_[kept++] = num(sweepEdges_[active_[k]], y);
    }
    active_.resize(kept);
    at_.resize(kept);
    for (size_t k = 1; k < active_.size(); ++k)
      if (compare(active_[k], at_[k], active_[k - 1], at_[k - 1]) < 0) return true;
    for (; nextEdge < sweepEdges_.size() && sweepEdges_[nextEdge].topY <= y; ++nextEdge) {
      const auto i = static_cast<std::uint32_t>(nextEdge);
      const Wide ni = num(sweepEdges_[i], y);
      size_t k = active_.size();
      // The first place whose edge goes after the new one; few edges are active at a time.
      for (size_t lo = 0; lo < k;) {
        const size_t mid = (lo + k) / 2;
        if (less(i, ni, active_[mid], at_[mid])) {
          k = mid;
        } else {
          lo = mid + 1;
        }
      }
      active_.insert(active_.begin() + static_cast<std::ptrdiff_t>(k), i);
      at_.insert(at_.begin() + static_cast<std::ptrdiff_t>(k), ni);
    }
    rounded_.resize(active_.size());
    for (size_t k = 0; k < active_.size(); ++k) rounded_[k] = rounded(sweepEdges_[active_[k]], y);
    for (size_t k = 1; k < active_.size(); ++k) {
      const SweepEdge& a = sweepEdges_[active_[k - 1]];
      const SweepEdge& b = sweepEdges_[active_[k]];
      if (compare(active_[k - 1], at_[k - 1], active_[k], at_[k]) == 0) {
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
        const cInt den = e.botY - e.topY;
        const Wide& at = at_[k];
        const bool exactlyOn = at >= times(Wide{level.minX}, den) && at <= times(Wide{level.maxX}, den);
        if (exactlyOn || (rounded_[k] >= level.minX && rounded_[k] <= level.maxX)) return true;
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
  subtract(shape.outline, shape.holes, cut, r);
}

void ShapeCutter::subtract(const Path& outline, const Paths& holes, const Path& cut, Result& r) {
  r.changed = false;
  r.shapes.clear();
  OutlineBox shapeBox = boundsOf(outline), cutBox = boundsOf(cut);
  // A cut whose box stays clear of the outline's cannot change it; the sphere query often reports
  // chunks whose outline the circle does not reach.
  if (!shapeBox.overlaps(cutBox) || cut.size() < 3) return;
  // Most cuts cross the shape's edges plainly; those are worked out without the clipper. Its
  // answer is the clipper's as long as the loops are clean enough to skip the simplification
  // (see directCut.h); otherwise the clipper does the whole cut as before.
  switch (direct_.subtract(outline, holes, cut, first_)) {
    case DirectCut::Cut:
      if (!needsSecondPass(first_) || !sweepSeesContact(first_)) {
        ++counters_.direct;
        groupShapes(std::move(first_), r.shapes);
        r.changed = !(r.shapes.size() == 1 && sameShape(r.shapes[0], outline, holes));
        if (!r.changed) r.shapes.clear();
        return;
      }
      break;
    case DirectCut::Unsure:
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
    if (needsSecondPass(first_) && sweepSeesContact(first_)) {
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
