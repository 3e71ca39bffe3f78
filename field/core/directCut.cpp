#include "field/core/directCut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace field {

namespace {

using cInt = ClipperLib::cInt;
using Wide = __int128;

// Coordinates within this bound keep every orientation below exact in 64 bits; the field's are
// far smaller.
constexpr cInt kCoordinateLimit = cInt{1} << 29;
constexpr std::uint32_t kCutLoop = 0xFFFFFFFFu;

// Twice the signed area of the triangle a, b, p: positive when p lies left of a -> b.
std::int64_t orient(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
  return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

bool within(cInt v, cInt lo, cInt hi) { return v >= lo && v <= hi; }

// Whether p, on the line through a and b, lies on the segment between them.
bool onSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
  return within(p.X, std::min(a.X, b.X), std::max(a.X, b.X)) &&
         within(p.Y, std::min(a.Y, b.Y), std::max(a.Y, b.Y));
}

bool inRange(const IntPoint& p) {
  return p.X < kCoordinateLimit && p.X > -kCoordinateLimit && p.Y < kCoordinateLimit &&
         p.Y > -kCoordinateLimit;
}

// A loop the clipper takes as it is: three points or more, none repeated, no three in a line
// (it drops such points, and their heights would not be scan lines).
bool cleanLoop(const Path& p) {
  const size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0, j = 1, k = 2; i < n; ++i, j = j + 1 == n ? 0 : j + 1, k = k + 1 == n ? 0 : k + 1) {
    if (!inRange(p[i]) || orient(p[i], p[j], p[k]) == 0) return false;
  }
  return true;
}

// Drops repeated points and points in line with their neighbours, as the clipper does with its
// input (and its output). Dropping a point between two others in line keeps every other turn, so
// the order of dropping does not matter; a point where the loop turns straight back (a spike)
// would, and is left to the clipper (false). Loops of fewer than three points are what is left of
// a sliver.
bool dropInLine(Path& p) {
  if (cleanLoop(p)) return true;
  for (bool dropped = true; dropped && p.size() >= 3;) {
    dropped = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      const size_t n = p.size();
      const IntPoint& a = p[(i + n - 1) % n];
      const IntPoint& b = p[i];
      const IntPoint& c = p[(i + 1) % n];
      if (orient(a, b, c) != 0) continue;
      if (!(a == b) && !(b == c) && (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y) < 0) return false;
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
      dropped = true;
      --i;
    }
  }
  return true;
}

// Whether edges a-b and c-d cross or touch.
bool segmentsMeet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
  const std::int64_t o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if ((o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
      (o4 == 0 && onSegment(c, d, b)))
    return true;
  return ((o1 < 0) != (o2 < 0)) && o1 != 0 && o2 != 0 && ((o3 < 0) != (o4 < 0)) && o3 != 0 && o4 != 0;
}

// Where the clipper puts an edge at height y (its TopX).
cInt topX(cInt botX, cInt botY, cInt topXv, cInt topY, double dx, cInt y) {
  return y == topY ? topXv : botX + clipperRound(dx * static_cast<double>(y - botY));
}

// a / b < c / d for positive b and d.
bool fractionLess(Wide a, std::int64_t b, Wide c, std::int64_t d) { return a * d < c * b; }

}  // namespace

bool DirectCut::joint(const Edge& e, const Edge& f, cInt y) {
  if (e.loop != f.loop) return false;
  const std::uint32_t n = e.size;
  if (f.index == (e.index + 1 == n ? 0 : e.index + 1)) return e.b.Y == y;
  if (e.index == (f.index + 1 == n ? 0 : f.index + 1)) return f.b.Y == y;
  return false;
}

int DirectCut::insideCut(const IntPoint& p) const { return ClipperLib::PointInPolygon(p, cut_); }

bool DirectCut::prepareCut(const Path& cut) {
  if (!lastCut_.empty() && cut == lastCut_) return lastCutOk_;
  lastCut_ = cut;
  lastCutOk_ = false;
  for (const IntPoint& p : cut)
    if (!inRange(p)) return false;
  // What the clipper sweeps: a rounded circle has repeated points and points in line.
  cut_ = cut;
  if (!dropInLine(cut_) || cut_.size() < 3) return false;
  const double area = signedAreaTwice(cut_);
  if (area == 0) return false;
  if (area < 0) std::reverse(cut_.begin(), cut_.end());
  const size_t m = cut_.size();
  // Simple: no two edges meet but neighbours at their shared corner. Rounding leaves a circle
  // slightly dented now and then, which is fine. A loop that runs once around a point strictly
  // to the left of every edge (a circle's middle) is simple; anything else is checked pair by pair.
  const OutlineBox around = boundsOf(cut_);
  const IntPoint middle{(around.minX + around.maxX) / 2, (around.minY + around.maxY) / 2};
  bool star = true;
  int turns = 0;
  for (size_t i = 0; i < m && star; ++i) {
    const IntPoint& a = cut_[i];
    const IntPoint& b = cut_[(i + 1) % m];
    star = orient(a, b, middle) > 0;
    // With the middle on its left, an edge rising through the middle's height passes to its
    // right; once per turn around it.
    turns += a.Y <= middle.Y && b.Y > middle.Y;
  }
  if (!star || turns != 1) {
    for (size_t i = 0; i < m; ++i) {
      for (size_t k = i + 2; k < m; ++k) {
        if (i == 0 && k == m - 1) continue;
        if (segmentsMeet(cut_[i], cut_[i + 1], cut_[k], cut_[(k + 1) % m])) return false;
      }
    }
  }
  const OutlineBox& box = around;
  cutMinX_ = box.minX;
  cutMaxX_ = box.maxX;
  cutMinY_ = box.minY;
  cutMaxY_ = box.maxY;
  cutEdges_.resize(m);
  for (size_t i = 0; i < m; ++i) {
    setEdge(cutEdges_[i], cut_[i], cut_[(i + 1) % m], kCutLoop, static_cast<std::uint32_t>(i),
            static_cast<std::uint32_t>(m));
    cutEdges_[i].slope();
  }
  cutByX_.resize(m);
  cutWidest_ = 0;
  for (size_t i = 0; i < m; ++i) {
    cutByX_[i] = static_cast<std::uint32_t>(i);
    cutWidest_ = std::max(cutWidest_, cutEdges_[i].maxX - cutEdges_[i].minX);
  }
  std::sort(cutByX_.begin(), cutByX_.end(),
            [&](std::uint32_t i, std::uint32_t k) { return cutEdges_[i].minX < cutEdges_[k].minX; });
  // Whether the cut's own edges keep clear of each other under any rounding: neighbours at a right
  // or wider angle, the others two units apart in x or with no height in common (as in the
  // sweep's pair check below, which can then leave the cut's own pairs alone).
  cutClearOfItself_ = true;
  for (size_t i = 0; i < m && cutClearOfItself_; ++i) {
    const Edge& e = cutEdges_[i];
    for (size_t k = i + 1; k < m && cutClearOfItself_; ++k) {
      const Edge& f = cutEdges_[k];
      if (k == i + 1 || (i == 0 && k == m - 1)) {
        const IntPoint& jt = k == i + 1 ? e.b : f.b;
        const IntPoint& pe = e.a == jt ? e.b : e.a;
        const IntPoint& pf = f.a == jt ? f.b : f.a;
        cutClearOfItself_ = (pe.X - jt.X) * (pf.X - jt.X) + (pe.Y - jt.Y) * (pf.Y - jt.Y) <= 0;
      } else {
        cutClearOfItself_ =
            f.minX - e.maxX >= 2 || e.minX - f.maxX >= 2 || f.topY > e.botY || e.topY > f.botY;
      }
    }
  }
  lastCutOk_ = true;
  return true;
}

void DirectCut::setEdge(Edge& e, const IntPoint& a, const IntPoint& b, std::uint32_t loop,
                        std::uint32_t index, std::uint32_t size) {
  e.a = a;
  e.b = b;
  // As the clipper sets an edge up: bot is the end with the larger y, the first one on a level.
  const IntPoint& bot = a.Y >= b.Y ? a : b;
  const IntPoint& top = a.Y >= b.Y ? b : a;
  e.botX = bot.X;
  e.botY = bot.Y;
  e.topX = top.X;
  e.topY = top.Y;
  e.horizontal = a.Y == b.Y;
  e.dx = std::numeric_limits<double>::quiet_NaN();  // worked out where the sweep needs it
  e.minX = std::min(a.X, b.X);
  e.maxX = std::max(a.X, b.X);
  e.loop = loop;
  e.index = index;
  e.size = size;
}

bool DirectCut::takeShape(const Path& outline, const Paths& holes) {
  shapeLoops_ = static_cast<std::uint32_t>(holes.size() + 1);
  loops_.clear();
  cleanedShape_ = false;
  for (std::uint32_t l = 0; l < shapeLoops_; ++l) {
    const Path& p = l == 0 ? outline : holes[l - 1];
    if (cleanLoop(p)) {
      loops_.push_back(&p);
      continue;
    }
    // A shape the simplifying pass left keeps points in line, which the clipper drops first.
    for (const IntPoint& q : p)
      if (!inRange(q)) return false;
    if (cleaned_.size() < shapeLoops_) cleaned_.resize(shapeLoops_);
    cleaned_[l] = p;
    if (!dropInLine(cleaned_[l]) || cleaned_[l].size() < 3) return false;
    loops_.push_back(&cleaned_[l]);
    cleanedShape_ = true;
  }
  return true;
}

void DirectCut::collectEdges() {
  // Filled in place: edges_ only ever grows, and edgeCount_ says how much of it is this call's.
  loopStart_.clear();
  std::uint32_t total = static_cast<std::uint32_t>(cutEdges_.size());
  for (std::uint32_t l = 0; l < shapeLoops_; ++l) total += static_cast<std::uint32_t>(loops_[l]->size());
  if (edges_.size() < total) edges_.resize(total);
  std::uint32_t g = 0;
  for (std::uint32_t l = 0; l < shapeLoops_; ++l) {
    const Path& p = *loops_[l];
    const auto n = static_cast<std::uint32_t>(p.size());
    loopStart_.push_back(g);
    for (std::uint32_t i = 0; i < n; ++i) setEdge(edges_[g++], p[i], p[i + 1 == n ? 0 : i + 1], l, i, n);
  }
  loopStart_.push_back(g);
  std::copy(cutEdges_.begin(), cutEdges_.end(), edges_.begin() + g);
  edgeCount_ = total;
}

bool DirectCut::findCrossings() {
  crossings_.clear();
  const std::uint32_t shapeEdges = loopStart_[shapeLoops_];
  for (std::uint32_t g = 0; g < shapeEdges; ++g) {
    const Edge& s = edges_[g];
    if (s.maxX < cutMinX_ || s.minX > cutMaxX_ || s.botY < cutMinY_ || s.topY > cutMaxY_) continue;
    const IntPoint& sa = s.a;
    const IntPoint& sb = s.b;
    // The cut's edges by their left ends: none further left than its widest can reach this one.
    const cInt from = s.minX - cutWidest_;
    auto first = std::lower_bound(cutByX_.begin(), cutByX_.end(), from,
                                  [&](std::uint32_t k, cInt v) { return cutEdges_[k].minX < v; });
    for (auto it = first; it != cutByX_.end() && cutEdges_[*it].minX <= s.maxX; ++it) {
      const size_t k = *it;
      const Edge& c = cutEdges_[k];
      if (c.maxX < s.minX || c.botY < s.topY || c.topY > s.botY) continue;
      const IntPoint& ca = c.a;
      const IntPoint& cb = c.b;
      const std::int64_t o1 = orient(ca, cb, sa), o2 = orient(ca, cb, sb);
      const std::int64_t o3 = orient(sa, sb, ca), o4 = orient(sa, sb, cb);
      // A corner on the other edge: a crossing through it where the boundary passes from one side
      // to the other, each corner taken once (at the edge it starts); a touch otherwise, which
      // the sweep treats its own way.
      const bool shapeStartOn = o1 == 0 && onSegment(ca, cb, sa),
                 shapeEndOn = o2 == 0 && onSegment(ca, cb, sb);
      const bool cutStartOn = o3 == 0 && onSegment(sa, sb, ca), cutEndOn = o4 == 0 && onSegment(sa, sb, cb);
      if (shapeStartOn || shapeEndOn || cutStartOn || cutEndOn) {
        // A corner both share, taken once, at the edges that start there; edges in line are a
        // touch the sweep treats its own way.
        if (sa == ca) {
          if (!findSharedCorner(g, static_cast<std::uint32_t>(k))) return false;
          continue;
        }
        if ((shapeStartOn || shapeEndOn) && (cutStartOn || cutEndOn)) {
          if ((o1 == 0 && o2 == 0) || !(sa == cb || sb == ca || sb == cb)) return false;
          continue;
        }
        if (shapeStartOn && !findCornerCrossing(g, static_cast<std::uint32_t>(k), false)) return false;
        if (cutStartOn && !findCornerCrossing(g, static_cast<std::uint32_t>(k), true)) return false;
        continue;
      }
      if (!((o1 < 0 && o2 > 0) || (o1 > 0 && o2 < 0)) || !((o3 < 0 && o4 > 0) || (o3 > 0 && o4 < 0)))
        continue;
      Crossing x;
      x.loop = s.loop;
      x.edge = s.index;
      x.cutEdge = static_cast<std::uint32_t>(k);
      x.tNum = o1;
      x.tDen = o1 - o2;
      if (x.tDen < 0) x.tNum = -x.tNum, x.tDen = -x.tDen;
      x.uNum = o3;
      x.uDen = o3 - o4;
      if (x.uDen < 0) x.uNum = -x.uNum, x.uDen = -x.uDen;
      // The cut runs counter-clockwise, so its inside is to the left of each of its edges.
      x.entering = o2 > 0;
      const double t = static_cast<double>(x.tNum) / static_cast<double>(x.tDen);
      x.exactX = static_cast<double>(sa.X) + t * static_cast<double>(sb.X - sa.X);
      x.exactY = static_cast<double>(sa.Y) + t * static_cast<double>(sb.Y - sa.Y);
      crossings_.push_back(x);
    }
  }
  return true;
}

bool DirectCut::findCornerCrossing(std::uint32_t shapeEdge, std::uint32_t cutEdge, bool cutCorner) {
  const std::uint32_t cutBase = loopStart_[shapeLoops_];
  const Edge& s = edges_[shapeEdge];
  const Edge& c = edges_[cutBase + cutEdge];
  // The corner, its neighbours before and after, and the edge it lies on.
  const Edge& on = cutCorner ? s : c;
  const Edge& after = cutCorner ? c : s;
  const Edge& before = edges_[otherAt(after, after.a)];
  const IntPoint& v = after.a;
  const IntPoint& p = before.a;
  const IntPoint& n = after.b;
  const std::int64_t sideP = orient(on.a, on.b, p), sideN = orient(on.a, on.b, n);
  // Through, not touching; and not at a turn in y, where the sweep starts or ends the corner's
  // edges against the other one.
  if (!((sideP < 0 && sideN > 0) || (sideP > 0 && sideN < 0))) return false;
  if (!((p.Y < v.Y && n.Y > v.Y) || (p.Y > v.Y && n.Y < v.Y))) return false;
  Crossing x;
  x.loop = s.loop;
  x.edge = s.index;
  x.cutEdge = cutEdge;
  x.kind = cutCorner ? Crossing::CutCorner : Crossing::ShapeCorner;
  x.at = v;
  x.exactX = static_cast<double>(v.X), x.exactY = static_cast<double>(v.Y);
  const IntPoint d{on.b.X - on.a.X, on.b.Y - on.a.Y};
  const std::int64_t along = (v.X - on.a.X) * d.X + (v.Y - on.a.Y) * d.Y, length = d.X * d.X + d.Y * d.Y;
  if (cutCorner) {
    x.tNum = along, x.tDen = length, x.uNum = 0, x.uDen = 1;
    // The shape's edge runs into the cut where it heads into the corner's wedge.
    const IntPoint ds{s.b.X - s.a.X, s.b.Y - s.a.Y};
    auto cross = [](std::int64_t ax, std::int64_t ay, const IntPoint& b) { return ax * b.Y - ay * b.X; };
    const bool leftOfBefore = cross(v.X - p.X, v.Y - p.Y, ds) > 0,
               leftOfAfter = cross(n.X - v.X, n.Y - v.Y, ds) > 0;
    x.entering = orient(p, v, n) > 0 ? leftOfBefore && leftOfAfter : leftOfBefore || leftOfAfter;
  } else {
    x.tNum = 0, x.tDen = 1, x.uNum = along, x.uDen = length;
    x.entering = orient(c.a, c.b, n) > 0;
  }
  crossings_.push_back(x);
  return true;
}

std::uint32_t DirectCut::otherAt(const Edge& e, const IntPoint& corner) const {
  const std::uint32_t base = e.loop == kCutLoop ? loopStart_[shapeLoops_] : loopStart_[e.loop];
  return base + (e.a == corner ? (e.index == 0 ? e.size - 1 : e.index - 1)
                               : (e.index + 1 == e.size ? 0 : e.index + 1));
}

void DirectCut::edgesAt(std::uint32_t after, std::uint32_t& in, std::uint32_t& out) const {
  const Edge& a = edges_[after];
  const std::uint32_t before = otherAt(a, a.a);
  const bool afterRisesTo = a.b.Y < a.a.Y;
  out = afterRisesTo ? after : before;
  in = afterRisesTo ? before : after;
}

bool DirectCut::findSharedCorner(std::uint32_t shapeEdge, std::uint32_t cutEdge) {
  const std::uint32_t cutBase = loopStart_[shapeLoops_];
  const Edge& s = edges_[shapeEdge];
  const Edge& c = edges_[cutBase + cutEdge];
  const Edge& sBefore = edges_[otherAt(s, s.a)];
  const Edge& cBefore = edges_[otherAt(c, c.a)];
  const IntPoint& v = s.a;
  const IntPoint &sp = sBefore.a, &sn = s.b, &cp = cBefore.a, &cn = c.b;
  // Both run on through the corner in y (no turn there, where the sweep starts or ends edges
  // against each other)...
  if (!((sp.Y < v.Y && sn.Y > v.Y) || (sp.Y > v.Y && sn.Y < v.Y))) return false;
  if (!((cp.Y < v.Y && cn.Y > v.Y) || (cp.Y > v.Y && cn.Y < v.Y))) return false;
  // ...and the shape's boundary passes from outside the cut's corner to inside or back, clear of
  // the cut's edges.
  auto cross = [](const IntPoint& a, const IntPoint& b, const IntPoint& d) {
    return (b.X - a.X) * (d.Y - b.Y) - (b.Y - a.Y) * (d.X - b.X);
  };
  auto inside = [&](const IntPoint& q, int& side) {
    const std::int64_t afterBefore = cross(cp, v, q), afterCorner = cross(v, cn, q);
    if (afterBefore == 0 || afterCorner == 0) return false;
    const bool l1 = afterBefore > 0, l2 = afterCorner > 0;
    side = (orient(cp, v, cn) > 0 ? l1 && l2 : l1 || l2) ? 1 : 0;
    return true;
  };
  int nextInside = 0, prevInside = 0;
  if (!inside(sn, nextInside) || !inside(sp, prevInside) || nextInside == prevInside) return false;
  Crossing x;
  x.loop = s.loop;
  x.edge = s.index;
  x.cutEdge = cutEdge;
  x.kind = Crossing::SharedCorner;
  x.at = v;
  x.exactX = static_cast<double>(v.X), x.exactY = static_cast<double>(v.Y);
  x.tNum = 0, x.tDen = 1, x.uNum = 0, x.uDen = 1;
  x.entering = nextInside == 1;
  crossings_.push_back(x);
  return true;
}

void DirectCut::cornerEdges(const Crossing& x, std::uint32_t& on, std::uint32_t& in,
                            std::uint32_t& out) const {
  const std::uint32_t shapeEdge = loopStart_[x.loop] + x.edge, cutEdge = loopStart_[shapeLoops_] + x.cutEdge;
  // The corner is the first point of the cut's edge or the shape's; the other one's edge is `on`.
  const bool cutCorner = x.kind == Crossing::CutCorner;
  on = cutCorner ? shapeEdge : cutEdge;
  edgesAt(cutCorner ? cutEdge : shapeEdge, in, out);
}

bool DirectCut::cornerPair(std::uint32_t f, std::uint32_t g, cInt y) const {
  for (const Crossing& x : crossings_) {
    if (x.kind == Crossing::Proper || x.at.Y != y) continue;
    if (x.kind == Crossing::SharedCorner) {
      std::uint32_t sIn, sOut, cIn, cOut;
      edgesAt(loopStart_[x.loop] + x.edge, sIn, sOut);
      edgesAt(loopStart_[shapeLoops_] + x.cutEdge, cIn, cOut);
      const bool fShape = f == sIn || f == sOut, gShape = g == sIn || g == sOut;
      const bool fCut = f == cIn || f == cOut, gCut = g == cIn || g == cOut;
      if ((fShape && gCut) || (fCut && gShape)) return true;
      continue;
    }
    std::uint32_t on, in, out;
    cornerEdges(x, on, in, out);
    if ((f == on && (g == in || g == out)) || (g == on && (f == in || f == out))) return true;
  }
  return false;
}

bool DirectCut::sweepIsClean() {
  // The heights the cut spans, where the sweep meets it, and those of the sloping edges it
  // crosses: cut short at a rounded point, such an edge leaves the result with another slope, so
  // the check of the result's own sweep does not vouch for it. A vertical edge keeps its place.
  cInt lo = cutMinY_, hi = cutMaxY_;
  auto spanOf = [&](const Edge& e) {
    if (e.a.X == e.b.X) return;
    lo = std::min(lo, e.topY);
    hi = std::max(hi, e.botY);
  };
  for (const Crossing& x : crossings_) {
    const Edge& s = edges_[loopStart_[x.loop] + x.edge];
    spanOf(s);
    if (x.kind == Crossing::ShapeCorner || x.kind == Crossing::SharedCorner) spanOf(edges_[otherAt(s, s.a)]);
  }
  scanLines_.clear();
  boxes_.clear();
  levels_.clear();
  const std::uint32_t total = edgeCount_;
  for (std::uint32_t g = 0; g < total; ++g) {
    Edge& e = edges_[g];
    if (e.botY < lo || e.topY > hi) continue;
    if (e.horizontal) {
      levels_.push_back(g);
    } else if (e.loop != kCutLoop) {
      boxes_.push_back({e.minX, e.maxX, std::max(e.topY, lo), std::min(e.botY, hi), g});
    }
  }
  // Every corner is the first point of one edge, which reaches its height. The heights checked
  // span a few hundred units at most in play, so they are marked in bits and read back in order.
  const cInt span = hi - lo + 1;
  if (span <= 1 << 14) {
    lineBits_.assign(static_cast<size_t>((span + 63) / 64), 0);
    for (std::uint32_t g = 0; g < total; ++g) {
      const cInt y = edges_[g].a.Y;
      if (within(y, lo, hi))
        lineBits_[static_cast<size_t>((y - lo) >> 6)] |= std::uint64_t{1} << ((y - lo) & 63);
    }
    for (size_t w = 0; w < lineBits_.size(); ++w) {
      for (std::uint64_t bits = lineBits_[w]; bits; bits &= bits - 1)
        scanLines_.push_back(lo + static_cast<cInt>(w * 64) + __builtin_ctzll(bits));
    }
  } else {
    for (std::uint32_t g = 0; g < total; ++g)
      if (within(edges_[g].a.Y, lo, hi)) scanLines_.push_back(edges_[g].a.Y);
    std::sort(scanLines_.begin(), scanLines_.end());
    scanLines_.erase(std::unique(scanLines_.begin(), scanLines_.end()), scanLines_.end());
  }
  // Edges whose x ranges lie two units apart or more are more than a rounding apart at every
  // height: only pairs closer than that are looked at, at the scan lines they share. The shape's
  // few boxes are sorted by insertion; the cut's come sorted (the cut lies within the heights).
  const std::uint32_t cutBase = loopStart_[shapeLoops_];
  cutBoxes_.clear();
  for (const std::uint32_t k : cutByX_) {
    const Edge& e = edges_[cutBase + k];
    if (!e.horizontal)
      cutBoxes_.push_back({e.minX, e.maxX, std::max(e.topY, lo), std::min(e.botY, hi), cutBase + k});
  }
  for (size_t k = 1; k < boxes_.size(); ++k) {
    const Box b = boxes_[k];
    size_t j = k;
    for (; j > 0 && boxes_[j - 1].minX > b.minX; --j) boxes_[j] = boxes_[j - 1];
    boxes_[j] = b;
  }
  std::sort(levels_.begin(), levels_.end(),
            [&](std::uint32_t f, std::uint32_t g) { return edges_[f].botY < edges_[g].botY; });

  constexpr double kNear = 1e-6;
  struct At {
    double x;      // where the edge lies, to a double; near ties are settled exactly
    cInt rounded;  // where the clipper puts it
    bool onLine;   // it ends or starts on the line, exactly at `rounded`
  };
  auto place = [](const Edge& e, cInt y) {
    const double offset = e.slope() * static_cast<double>(y - e.botY);
    At p;
    p.onLine = y == e.topY || y == e.botY;
    p.rounded = y == e.topY ? e.topX : e.botX + clipperRound(offset);
    p.x = p.onLine ? static_cast<double>(p.rounded) : static_cast<double>(e.botX) + offset;
    return p;
  };
  // The exact x of e at y, as num / (botY - topY).
  auto numAt = [](const Edge& e, cInt y) {
    return Wide{e.botX} * (e.botY - e.topY) + Wide{e.topX - e.botX} * (e.botY - y);
  };
  // -1, 0 or 1 as e lies left of, at, or right of f at height y.
  auto order = [&](const Edge& e, const At& pe, const Edge& f, const At& pf, cInt y) {
    if (pe.x < pf.x - kNear) return -1;
    if (pe.x > pf.x + kNear) return 1;
    if (pe.onLine && pf.onLine) return pe.rounded < pf.rounded ? -1 : (pe.rounded > pf.rounded ? 1 : 0);
    const Wide l = numAt(e, y) * (f.botY - f.topY), r = numAt(f, y) * (e.botY - e.topY);
    return l < r ? -1 : (l > r ? 1 : 0);
  };
  // Which side of the whole unit v the edge lies at y: -1, 0 (exactly on it) or 1.
  auto sideOf = [&](const Edge& e, const At& p, cInt v, cInt y) {
    const double d = p.x - static_cast<double>(v);
    if (d < -kNear) return -1;
    if (d > kNear) return 1;
    const Wide num = numAt(e, y), at = Wide{v} * (e.botY - e.topY);
    return num < at ? -1 : (num > at ? 1 : 0);
  };

  auto pairIsClean = [&](const Box& bi, const Box& bj) {
    const cInt top = std::max(bi.top, bj.top), bot = std::min(bi.bot, bj.bot);
    if (top > bot) return true;
    const std::uint32_t ge = bi.edge, gf = bj.edge;
    const Edge& e = edges_[ge];
    const Edge& f = edges_[gf];
    if (e.loop == f.loop && (f.index == (e.index + 1 == e.size ? 0 : e.index + 1) ||
                             e.index == (f.index + 1 == f.size ? 0 : f.index + 1))) {
      // Neighbours meet at their joint; at a right or wider angle, going h away from it in y
      // their x differ by 2h at least, and the next scan line is a unit away.
      const IntPoint& jt = f.index == (e.index + 1 == e.size ? 0 : e.index + 1) ? e.b : f.b;
      const IntPoint& pe = e.a == jt ? e.b : e.a;
      const IntPoint& pf = f.a == jt ? f.b : f.a;
      if ((pe.X - jt.X) * (pf.X - jt.X) + (pe.Y - jt.Y) * (pf.Y - jt.Y) <= 0) return true;
    }
    for (auto line = std::lower_bound(scanLines_.begin(), scanLines_.end(), top);
         line != scanLines_.end() && *line <= bot; ++line) {
      const cInt y = *line;
      const At pe = place(e, y), pf = place(f, y);
      const int o = order(e, pe, f, pf, y);
      if (o == 0) {
        // Level here: only a corner's own two edges may be, or a crossing corner's with the edge
        // it lies on.
        if (!joint(e, f, y) && !cornerPair(ge, gf, y)) return false;
        continue;
      }
      const cInt left = o < 0 ? pe.rounded : pf.rounded, right = o < 0 ? pf.rounded : pe.rounded;
      // The rounding makes them meet or swap.
      if (right < left || (right == left && !tieAllowed(ge, gf, y) && !cornerTieAllowed(ge, gf, y, o < 0)))
        return false;
    }
    return true;
  };
  // The shape's own pairs, the shape's against the cut's, and the cut's own where they may meet.
  const size_t count = boxes_.size(), cuts = cutBoxes_.size();
  for (size_t i = 0; i < count; ++i) {
    const Box& bi = boxes_[i];
    for (size_t j = i + 1; j < count && boxes_[j].minX < bi.maxX + 2; ++j)
      if (!pairIsClean(bi, boxes_[j])) return false;
    // Cut edges are short: none that starts further left than its widest reaches this one.
    const cInt from = bi.minX - 2 - cutWidest_;
    size_t j = static_cast<size_t>(std::lower_bound(cutBoxes_.begin(), cutBoxes_.end(), from,
                                                    [](const Box& b, cInt v) { return b.minX < v; }) -
                                   cutBoxes_.begin());
    for (; j < cuts && cutBoxes_[j].minX < bi.maxX + 2; ++j) {
      if (bi.minX - cutBoxes_[j].maxX >= 2) continue;
      if (!pairIsClean(bi, cutBoxes_[j])) return false;
    }
  }
  if (!cutClearOfItself_) {
    for (size_t i = 0; i < cuts; ++i)
      for (size_t j = i + 1; j < cuts && cutBoxes_[j].minX < cutBoxes_[i].maxX + 2; ++j)
        if (!pairIsClean(cutBoxes_[i], cutBoxes_[j])) return false;
  }
  // Horizontal edges: crossed clear of their ends, touched by no corner and by no other
  // horizontal edge.
  for (size_t l = 0; l < levels_.size(); ++l) {
    const std::uint32_t gh = levels_[l];
    const Edge& h = edges_[gh];
    const cInt y = h.botY;
    for (size_t l2 = l + 1; l2 < levels_.size() && edges_[levels_[l2]].botY == y; ++l2) {
      const Edge& o = edges_[levels_[l2]];
      if (o.minX <= h.maxX && h.minX <= o.maxX) return false;
    }
    auto crossesCleanly = [&](const Box& box) {
      const std::uint32_t g = box.edge;
      const Edge& e = edges_[g];
      if (e.minX > h.maxX + 1) return true;
      if (e.maxX < h.minX - 1 || e.topY > y || e.botY < y) return true;
      if (joint(h, e, y) || cornerPair(gh, g, y)) return true;
      if (e.topY == y || e.botY == y) return !within(e.topY == y ? e.topX : e.botX, h.minX, h.maxX);
      const At p = place(e, y);
      const int left = sideOf(e, p, h.minX, y), right = sideOf(e, p, h.maxX, y);
      if (left == 0 || right == 0 || p.rounded == h.minX || p.rounded == h.maxX) return false;
      const bool inside = left > 0 && right < 0;
      if (inside != (p.rounded > h.minX && p.rounded < h.maxX)) return false;
      if (!inside) return (left < 0) == (p.rounded < h.minX);
      // Crossed: by the other side only (the shape and the cut are each simple).
      return (h.loop == kCutLoop) != (e.loop == kCutLoop);
    };
    for (const Box& box : boxes_)
      if (!crossesCleanly(box)) return false;
    for (const Box& box : cutBoxes_)
      if (!crossesCleanly(box)) return false;
  }
  return true;
}

bool DirectCut::tieAllowed(std::uint32_t f, std::uint32_t g, cInt y) const {
  // Two edges that pass a scan line at one rounded place keep their order in the sweep (it swaps
  // only where one is strictly past the other) and take no part in a join there. Where either
  // ends or starts on the line, the sweep's insertions, maxima and joins could see them touch.
  const Edge& a = edges_[f];
  const Edge& b = edges_[g];
  return a.topY != y && a.botY != y && b.topY != y && b.botY != y;
}

bool DirectCut::cornerTieAllowed(std::uint32_t f, std::uint32_t g, cInt y, bool fLeft) const {
  // A passing edge rounded onto a corner on the line. The sweep keeps their order (it swaps only
  // what is strictly out of order) unless it joins them, which takes edges in line, or inserts a
  // new pair of edges at the corner by its own tie rule, which must then agree with the truth.
  const Edge& a = edges_[f];
  const Edge& b = edges_[g];
  const bool aOn = a.topY == y || a.botY == y, bOn = b.topY == y || b.botY == y;
  if (aOn == bOn) return false;
  const Edge& v = aOn ? a : b;
  const Edge& p = aOn ? b : a;
  const bool cornerLeft = aOn == fLeft;  // the corner's edge lies left of the passing one
  const IntPoint corner = v.topY == y ? IntPoint{v.topX, v.topY} : IntPoint{v.botX, v.botY};
  const Edge& w = edges_[otherAt(v, corner)];  // the corner's other edge
  if (w.horizontal) return false;
  const IntPoint pTop{p.topX, p.topY};
  const bool vEnds = v.topY == y, wEnds = w.topY == y;
  if (vEnds != wEnds) {
    // On through the corner: the edge that starts there is joined with the passing one only when
    // it lies in line with the passing one's top.
    const Edge& next = vEnds ? w : v;
    return orient(corner, IntPoint{next.topX, next.topY}, pTop) != 0;
  }
  if (vEnds) return true;  // both end there; the sweep drops them without touching the other
  // Both start there: the new edge goes in by the tie rule (E2InsertsBeforeE1), and is joined
  // with a parallel neighbour.
  if ((p.botY - p.topY) * (corner.X - v.topX) == (p.botX - p.topX) * (corner.Y - v.topY)) return false;
  const bool before = v.topY > p.topY ? v.topX < topX(p.botX, p.botY, p.topX, p.topY, p.slope(), v.topY)
                                      : p.topX > topX(v.botX, v.botY, v.topX, v.topY, v.slope(), p.topY);
  return before == cornerLeft;
}

bool DirectCut::sweptCrossing(std::uint32_t& g1, std::uint32_t& g2, size_t line, IntPoint& ip, bool mayMove) {
  // The sweep finds a crossing at the first scan line past it where the rounded positions have
  // swapped; until then they are level (never the other way round, as each is within half a unit
  // of the truth). g1 is the one on the left before the crossing. Where one of them ends on a line
  // while they are still level, the sweep carries on with the edge after it, in its place, and
  // finds the crossing there (mayMove; g1 or g2 then names that edge).
  auto at = [](const Edge& e, cInt y) { return topX(e.botX, e.botY, e.topX, e.topY, e.slope(), y); };
  bool moved = false;
  for (;;) {
    const cInt y = scanLines_[line];
    const Edge& e1 = edges_[g1];
    const Edge& e2 = edges_[g2];
    const cInt r1 = at(e1, y), r2 = at(e2, y);
    if (r1 > r2) break;
    if (r1 < r2 || line == 0) return false;
    const bool ends1 = y == e1.topY, ends2 = y == e2.topY;
    if (ends1 || ends2) {
      if (!mayMove || moved || (ends1 && ends2)) return false;
      std::uint32_t& ending = ends1 ? g1 : g2;
      const Edge& e = edges_[ending];
      const Edge& other = ends1 ? e2 : e1;
      const IntPoint corner{e.topX, e.topY};
      const std::uint32_t next = otherAt(e, corner);
      const Edge& after = edges_[next];
      // On through the corner, within the heights checked (or upright, keeping its place), and not
      // in line with the other edge's top, where the sweep would join the two.
      if (after.horizontal || after.botY != y || after.botX != corner.X) return false;
      if (after.a.X != after.b.X && (after.topY < scanLines_.front() || after.botY > scanLines_.back()))
        return false;
      if (orient(corner, IntPoint{after.topX, after.topY}, IntPoint{other.topX, other.topY}) == 0)
        return false;
      ending = next;
      moved = true;
    }
    --line;
  }
  const Edge& e1 = edges_[g1];
  const Edge& e2 = edges_[g2];
  const cInt topY = scanLines_[line], botY = scanLines_[line + 1];
  // The clipper's IntersectPoint, operation for operation, then its pulls back into the beam.
  const double d1 = e1.slope(), d2 = e2.slope();
  if (d1 == d2) return false;
  if (d1 == 0) {
    ip.X = e1.botX;
    const double b2 = static_cast<double>(e2.botY) - (static_cast<double>(e2.botX) / d2);
    ip.Y = clipperRound(static_cast<double>(ip.X) / d2 + b2);
  } else if (d2 == 0) {
    ip.X = e2.botX;
    const double b1 = static_cast<double>(e1.botY) - (static_cast<double>(e1.botX) / d1);
    ip.Y = clipperRound(static_cast<double>(ip.X) / d1 + b1);
  } else {
    const double b1 = static_cast<double>(e1.botX) - static_cast<double>(e1.botY) * d1;
    const double b2 = static_cast<double>(e2.botX) - static_cast<double>(e2.botY) * d2;
    const double q = (b2 - b1) / (d1 - d2);
    ip.Y = clipperRound(q);
    ip.X = std::fabs(d1) < std::fabs(d2) ? clipperRound(d1 * q + b1) : clipperRound(d2 * q + b2);
  }
  if (ip.Y < e1.topY || ip.Y < e2.topY) {
    ip.Y = std::max(e1.topY, e2.topY);
    ip.X = std::fabs(d1) < std::fabs(d2) ? at(e1, ip.Y) : at(e2, ip.Y);
  }
  if (ip.Y > botY) {
    ip.Y = botY;
    ip.X = std::fabs(d1) > std::fabs(d2) ? at(e2, ip.Y) : at(e1, ip.Y);
  }
  if (ip.Y < topY) ip = {at(e1, topY), topY};
  return true;
}

bool DirectCut::sweptAtCorner(const IntPoint& corner, std::uint32_t g1, std::uint32_t g2) {
  // Found from the scan line after the corner's. Where the sweep's point is not the corner, the
  // output holds both or only the swept one, as the corner's edges happen to be part of the
  // result; that is left to the clipper.
  const auto at = std::lower_bound(scanLines_.begin(), scanLines_.end(), corner.Y);
  if (at == scanLines_.begin() || at == scanLines_.end() || *at != corner.Y) return false;
  IntPoint swept;
  return sweptCrossing(g1, g2, static_cast<size_t>(at - scanLines_.begin()) - 1, swept, false) &&
         swept == corner;
}

bool DirectCut::roundCrossings() {
  const std::uint32_t cutBase = loopStart_[shapeLoops_];
  auto numAt = [](const Edge& e, cInt y) {
    return Wide{e.botX} * (e.botY - e.topY) + Wide{e.topX - e.botX} * (e.botY - y);
  };
  for (Crossing& x : crossings_) {
    if (x.kind == Crossing::SharedCorner) {
      // Through a shared corner: the sweep brings both edges in to the corner and carries on with
      // the two that leave it, in the slots of the two that came in; they are then found
      // crossing, mostly at the corner again.
      std::uint32_t sIn, sOut, cIn, cOut;
      edgesAt(loopStart_[x.loop] + x.edge, sIn, sOut);
      edgesAt(cutBase + x.cutEdge, cIn, cOut);
      const Edge& si = edges_[sIn];
      const Edge& ci = edges_[cIn];
      const IntPoint& qs = si.a == x.at ? si.b : si.a;
      const IntPoint& qc = ci.a == x.at ? ci.b : ci.a;
      const bool shapeLeft =
          fractionLess(Wide{qs.X - x.at.X}, qs.Y - x.at.Y, Wide{qc.X - x.at.X}, qc.Y - x.at.Y);
      if (!sweptAtCorner(x.at, shapeLeft ? sOut : cOut, shapeLeft ? cOut : sOut)) return false;
      continue;
    }
    if (x.kind != Crossing::Proper) {
      // Through a corner: on a horizontal edge, met at the corner itself; otherwise the edge it
      // lies on is found crossing the corner's far edge in the sweep's own way, mostly at the
      // corner again.
      std::uint32_t on, in, out;
      cornerEdges(x, on, in, out);
      const Edge& o = edges_[on];
      if (o.horizontal) continue;
      const Edge& ein = edges_[in];
      // Left of the other edge before the corner: in's slope (run per rise, toward larger y) is
      // the smaller.
      const IntPoint& q = ein.a == x.at ? ein.b : ein.a;
      const bool inLeft =
          fractionLess(Wide{q.X - x.at.X}, q.Y - x.at.Y, Wide{o.botX - o.topX}, o.botY - o.topY);
      if (!sweptAtCorner(x.at, inLeft ? out : on, inLeft ? on : out)) return false;
      continue;
    }
    const Edge& s = edges_[loopStart_[x.loop] + x.edge];
    const Edge& c = edges_[cutBase + x.cutEdge];
    // A horizontal edge is met where the sweep puts the other edge at its height.
    if (s.horizontal) {
      x.at = {topX(c.botX, c.botY, c.topX, c.topY, c.slope(), s.botY), s.botY};
      continue;
    }
    if (c.horizontal) {
      x.at = {topX(s.botX, s.botY, s.topX, s.topY, s.slope(), c.botY), c.botY};
      continue;
    }
    // The scan beam the crossing lies in: its true height is yNum / tDen, strictly between two
    // scan lines (a crossing on one would have shown as a level pair in the sweep).
    const Wide yNum = Wide{s.a.Y} * x.tDen + Wide{x.tNum} * (s.b.Y - s.a.Y);
    const auto above = std::upper_bound(scanLines_.begin(), scanLines_.end(), yNum,
                                        [&](const Wide& v, cInt line) { return v < Wide{line} * x.tDen; });
    if (above == scanLines_.begin() || above == scanLines_.end()) return false;
    if (Wide{*(above - 1)} * x.tDen == yNum) return false;
    // The clipper's Edge1 is the one on the left below the crossing; which one it is decides the
    // rounding where the slopes are mirror images.
    const cInt below = *above;
    const bool shapeLeft = fractionLess(numAt(s, below), s.botY - s.topY, numAt(c, below), c.botY - c.topY);
    const size_t line = static_cast<size_t>(above - scanLines_.begin()) - 1;
    const std::uint32_t gs = loopStart_[x.loop] + x.edge, gc = cutBase + x.cutEdge;
    std::uint32_t g1 = shapeLeft ? gs : gc, g2 = shapeLeft ? gc : gs;
    if (!sweptCrossing(g1, g2, line, x.at, true)) return false;
    // Found on the edge after the shape's or the cut's: the crossing lies just past that corner,
    // at the start of that edge or the end, as it follows or comes before in its loop.
    auto moveTo = [&](const Edge& was, std::uint32_t now, std::uint32_t& edge, std::int64_t& num,
                      std::int64_t& den) {
      const Edge& moved = edges_[now];
      edge = moved.index;
      num = moved.index == (was.index + 1 == was.size ? 0 : was.index + 1) ? 0 : 1;
      den = 1;
    };
    const std::uint32_t ns = shapeLeft ? g1 : g2, nc = shapeLeft ? g2 : g1;
    if (ns != gs) moveTo(s, ns, x.edge, x.tNum, x.tDen);
    if (nc != gc) moveTo(c, nc, x.cutEdge, x.uNum, x.uDen);
  }
  // Several crossings in one beam are each found between their own two edges, at the same points.
  // Where two share an edge, the sweep takes them in the order that edge passes the others (it
  // swaps only neighbours), which is the order along the edge the loops are walked in.
  return true;
}

bool DirectCut::buildLoops(Paths& loops) {
  const auto count = static_cast<std::uint32_t>(crossings_.size());
  const auto m = static_cast<std::uint32_t>(cut_.size());
  auto tLess = [](const Crossing& a, const Crossing& b) {
    return fractionLess(a.tNum, a.tDen, b.tNum, b.tDen);
  };
  auto uLess = [](const Crossing& a, const Crossing& b) {
    return fractionLess(a.uNum, a.uDen, b.uNum, b.uDen);
  };
  loopCrossed_.assign(shapeLoops_, 0);
  if (count > 0) {
    // Along each of the shape's loops; its crossings must alternate between going in and out.
    order_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t i, std::uint32_t j) {
      const Crossing& a = crossings_[i];
      const Crossing& b = crossings_[j];
      if (a.loop != b.loop) return a.loop < b.loop;
      if (a.edge != b.edge) return a.edge < b.edge;
      return tLess(a, b);
    });
    for (std::uint32_t k = 0; k < count;) {
      std::uint32_t end = k;
      while (end < count && crossings_[order_[end]].loop == crossings_[order_[k]].loop) ++end;
      loopCrossed_[crossings_[order_[k]].loop] = 1;
      for (std::uint32_t i = k; i < end; ++i) {
        Crossing& a = crossings_[order_[i]];
        Crossing& b = crossings_[order_[i + 1 == end ? k : i + 1]];
        if (a.entering == b.entering) return false;
        a.nextOnLoop = order_[i + 1 == end ? k : i + 1];
      }
      k = end;
    }
    // Along the cut, the same.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t i, std::uint32_t j) {
      const Crossing& a = crossings_[i];
      const Crossing& b = crossings_[j];
      if (a.cutEdge != b.cutEdge) return a.cutEdge < b.cutEdge;
      return uLess(a, b);
    });
    for (std::uint32_t i = 0; i < count; ++i) {
      Crossing& a = crossings_[order_[i]];
      Crossing& b = crossings_[order_[i + 1 == count ? 0 : i + 1]];
      if (a.entering == b.entering) return false;
      b.prevOnCut = order_[i];
    }
    // Each loop of the result: out of the cut along the shape's boundary to where it goes back in,
    // then backwards along the cut's boundary (inside the shape) to where the shape leaves it.
    std::uint32_t walked = 0;
    for (std::uint32_t start = 0; start < count; ++start) {
      if (crossings_[start].entering || crossings_[start].visited) continue;
      Path loop;
      exact_.clear();
      auto take = [&](const IntPoint& q) {
        loop.push_back(q);
        exact_.push_back({static_cast<double>(q.X), static_cast<double>(q.Y)});
      };
      auto takeCrossing = [&](const Crossing& x) {
        loop.push_back(x.at);
        exact_.push_back({x.exactX, x.exactY});
      };
      std::uint32_t at = start;
      do {
        Crossing& out = crossings_[at];
        if (out.visited || out.entering || ++walked > count) return false;
        out.visited = true;
        takeCrossing(out);
        Crossing& in = crossings_[out.nextOnLoop];
        const Path& p = *loops_[out.loop];
        const auto n = static_cast<std::uint32_t>(p.size());
        if (!(in.edge == out.edge && tLess(out, in))) {
          std::uint32_t i = out.edge;
          do {
            i = i + 1 == n ? 0 : i + 1;
            take(p[i]);
          } while (i != in.edge);
        }
        if (in.visited || ++walked > count) return false;
        in.visited = true;
        takeCrossing(in);
        const Crossing& back = crossings_[in.prevOnCut];
        if (!(back.cutEdge == in.cutEdge && uLess(back, in))) {
          std::uint32_t j = in.cutEdge;
          const std::uint32_t last = back.cutEdge + 1 == m ? 0 : back.cutEdge + 1;
          for (;;) {
            take(cut_[j]);
            if (j == last) break;
            j = j == 0 ? m - 1 : j - 1;
          }
        }
        at = in.prevOnCut;
      } while (at != start);
      // Rounded crossings can land on a neighbour or in line with two, which the clipper drops,
      // and a sliver can go altogether.
      // The walk follows the true boundary, which runs counter-clockwise round grass and clockwise
      // round a hole; the clipper turns each of its loops to match its role by the rounded area.
      // Where rounding the crossings turns a sliver over (or flat), the two differ: left to it.
      double trueArea = 0;
      for (size_t k = 0, prev = exact_.size() - 1; k < exact_.size(); prev = k++)
        trueArea += exact_[prev].x * exact_[k].y - exact_[k].x * exact_[prev].y;
      const double roundedArea = signedAreaTwice(loop);
      if (std::fabs(trueArea) < 1e-3 || (trueArea > 0) != (roundedArea > 0)) return false;
      if (!dropInLine(loop)) return false;
      if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    if (walked != count) return false;
  }
  // Loops the cut does not cross stay, unless they lie inside it.
  bool grassChanged = false;
  for (std::uint32_t l = 0; l < shapeLoops_; ++l) {
    if (loopCrossed_[l]) continue;
    const Path& p = *loops_[l];
    const int inside = insideCut(p[0]);
    if (inside < 0) return false;
    if (inside > 0) {
      grassChanged = true;
      continue;
    }
    loops.push_back(p);
  }
  if (count == 0) {
    // A cut that meets no edge makes a new hole where it lies in the grass.
    int in = ClipperLib::PointInPolygon(cut_[0], *loops_[0]);
    for (std::uint32_t l = 1; l < shapeLoops_ && in == 1; ++l) {
      const int inHole = ClipperLib::PointInPolygon(cut_[0], *loops_[l]);
      in = inHole == 0 ? 1 : (inHole < 0 ? -1 : 0);
    }
    if (in < 0) return false;
    if (in == 1) {
      loops.emplace_back(cut_.rbegin(), cut_.rend());
      grassChanged = true;
    }
  }
  changed_ = count > 0 || grassChanged || cleanedShape_;
  return true;
}

DirectCut::Outcome DirectCut::subtract(const Path& outline, const Paths& holes, const Path& cut,
                                       Paths& loops) {
  loops.clear();
  if (!prepareCut(cut) || !takeShape(outline, holes)) return Unsure;
  collectEdges();
  if (!findCrossings()) return Unsure;
  if (crossings_.empty()) {
    // A cut that meets no edge leaves the loops as they are, or drops some, or adds itself as a
    // hole. Whether the clipper gives a shape back untouched depends on its sweep over the whole
    // shape, away from the cut too; it is asked in that case.
    if (!buildLoops(loops) || !changed_) {
      loops.clear();
      return Unsure;
    }
    if (!sweepIsClean()) {
      loops.clear();
      return Unsure;
    }
    return Cut;
  }
  if (!sweepIsClean() || !roundCrossings() || !buildLoops(loops)) {
    loops.clear();
    return Unsure;
  }
  return Cut;
}

}  // namespace field
