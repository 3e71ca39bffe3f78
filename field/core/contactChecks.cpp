#include "field/core/contactChecks.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace field {

using namespace ClipperLib;

void ScanLines::start(cInt low, cInt high, std::size_t marks) {
  low_ = low;
  lines_.clear();
  const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  dense_ = span < 64 * marks + 4096;
  if (dense_) words_.assign(span / 64 + 1, 0);
}

const std::vector<cInt>& ScanLines::lines() {
  if (dense_) {
    if (lines_.empty()) {
      for (std::size_t w = 0; w < words_.size(); ++w) {
        for (std::uint64_t bits = words_[w]; bits; bits &= bits - 1)
          lines_.push_back(low_ +
                           static_cast<cInt>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
      }
    }
  } else {
    std::sort(lines_.begin(), lines_.end());
    lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
  }
  return lines_;
}

namespace {

// Sorts items by a key below span + 1 by counting them into place, keeping the order of equal
// keys; `starts` and `scratch` are kept storage.
template <class T, class Key>
void countIntoPlace(std::vector<T>& items, std::uint64_t span, Key key, std::vector<std::uint32_t>& starts,
                    std::vector<T>& scratch) {
  starts.assign(span + 2, 0);
  for (const T& item : items) ++starts[key(item) + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  scratch.resize(items.size());
  for (const T& item : items) scratch[starts[key(item)]++] = item;
  items.swap(scratch);
}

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
  if (Wide{p.X - j.X} * (q.X - j.X) + Wide{p.Y - j.Y} * (q.Y - j.Y) <= 0) return false;
  const double lo = static_cast<double>(std::max(std::min(a.Y, b.Y), std::min(c.Y, d.Y)));
  const double hi = static_cast<double>(std::min(std::max(a.Y, b.Y), std::max(c.Y, d.Y)));
  const double joint = static_cast<double>(j.Y);
  return hi > lo && nearContact(a, b, c, d, lo, hi, joint == lo, joint == hi);
}

}  // namespace

bool ContactChecks::dropsAPoint(const Loops& paths) {
  for (size_t p = 0; p < paths.size(); ++p) {
    const Path& path = paths[p];
    const size_t n = path.size();
    if (n < 3) return true;
    for (size_t e = 0; e < n; ++e) {
      const IntPoint& a = path[e];
      const IntPoint& b = path[e + 1 == n ? 0 : e + 1];
      const IntPoint& c = path[e + 2 >= n ? e + 2 - n : e + 2];
      if (a == b || Wide{b.X - a.X} * (c.Y - a.Y) == Wide{b.Y - a.Y} * (c.X - a.X)) return true;
    }
  }
  return false;
}

bool ContactChecks::needsSecondPass(const Loops& paths) {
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
    countIntoPlace(
        boxes_, span, [lowY](const EdgeBox& box) { return static_cast<std::uint64_t>(box.minY - lowY); },
        starts_, sortedBoxes_);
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

bool ContactChecks::sweepSeesContact(const Loops& paths) {
  sweepEdges_.clear();
  horizontals_.clear();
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
  // mostly span a few hundred units of height: the scan lines then go into a bit set and the edges
  // are counted into place. Which of the edges entering at one height goes first plays no part:
  // the sweep places each by its position and heading, and two it cannot tell apart are a contact
  // whatever their order.
  scanLines_.start(lowY, highY, sweepEdges_.size() + horizontals_.size());
  for (const SweepEdge& e : sweepEdges_) {
    scanLines_.mark(e.topY);
    scanLines_.mark(e.botY);
  }
  for (const Level& l : horizontals_) scanLines_.mark(l.y);
  if (scanLines_.dense()) {
    const auto span = static_cast<std::uint64_t>(highY) - static_cast<std::uint64_t>(lowY);
    countIntoPlace(
        sweepEdges_, span, [lowY](const SweepEdge& e) { return static_cast<std::uint64_t>(e.topY - lowY); },
        starts_, sortedEdges_);
  } else {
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
  for (const cInt y : scanLines_.lines()) {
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

}  // namespace field
