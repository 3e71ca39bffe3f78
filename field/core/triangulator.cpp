#include "field/core/triangulator.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/core/mathf.h"

namespace field {

using platform::Vector2;

float signedArea(const std::vector<Vector2>& points) {
  const int n = static_cast<int>(points.size());
  float a = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++) {
    a += points[p].x * points[q].y - points[q].x * points[p].y;
  }
  return a * 0.5f;
}

namespace {

// Ear tests are most of a rebuild's triangulation; where the processor has wider vector units the
// same arithmetic runs on twice the points at a time (the results are the same bit for bit: no
// operation is fused or reordered).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define GRAZERS_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define GRAZERS_WIDE_CLONES
#endif

// Whether a point of the nv other than u, v and w lies inside the triangle (u, v, w) or on its
// edges (a closed test keeps ears from swallowing touching points). The points are tested in
// blocks without a branch per point, so the compiler can test several at once; a block that holds
// a point inside ends the search.
GRAZERS_WIDE_CLONES bool anyPointInside(const float* xs, const float* ys, int nv, int u, int v, int w) {
  const Vector2 a{xs[u], ys[u]}, b{xs[v], ys[v]}, c{xs[w], ys[w]};
  const float ax = c.x - b.x, ay = c.y - b.y;
  const float bx = a.x - c.x, by = a.y - c.y;
  const float cx = b.x - a.x, cy = b.y - a.y;
  constexpr int kBlock = 32;
  for (int p0 = 0; p0 < nv; p0 += kBlock) {
    const int end = p0 + kBlock < nv ? p0 + kBlock : nv;
    int inside = 0;
    for (int p = p0; p < end; ++p) {
      const float apx = xs[p] - a.x, apy = ys[p] - a.y;
      const float bpx = xs[p] - b.x, bpy = ys[p] - b.y;
      const float cpx = xs[p] - c.x, cpy = ys[p] - c.y;
      const float aCrossBp = ax * bpy - ay * bpx;
      const float cCrossAp = cx * apy - cy * apx;
      const float bCrossCp = bx * cpy - by * cpx;
      inside |= static_cast<int>(aCrossBp >= 0.0f) & static_cast<int>(bCrossCp >= 0.0f) &
                static_cast<int>(cCrossAp >= 0.0f) & static_cast<int>(p != u) & static_cast<int>(p != v) &
                static_cast<int>(p != w);
    }
    if (inside) return true;
  }
  return false;
}

}  // namespace

bool Triangulator::isEar(int u, int v, int w, int nv) const {
  const float* xs = xs_.data();
  const float* ys = ys_.data();
  const Vector2 a{xs[u], ys[u]}, b{xs[v], ys[v]}, c{xs[w], ys[w]};
  if (platform::Mathf::epsilon > ((b.x - a.x) * (c.y - a.y)) - ((b.y - a.y) * (c.x - a.x))) return false;
  return !anyPointInside(xs, ys, nv, u, v, w);
}

void Triangulator::triangulate(const std::vector<Vector2>& points, Triangulation& out) {
  out.indices.clear();
  out.complete = true;
  const int n = static_cast<int>(points.size());
  if (n < 3) {
    out.area = 0.0f;
    return;
  }
  out.area = signedArea(points);
  out.indices.reserve(static_cast<size_t>(n - 2) * 3);

  // Work on the points in counter-clockwise order whatever the outline's direction.
  remaining_.resize(n);
  if (out.area > 0) {
    for (int i = 0; i < n; ++i) remaining_[i] = i;
  } else {
    for (int i = 0; i < n; ++i) remaining_[i] = (n - 1) - i;
  }
  xs_.resize(n);
  ys_.resize(n);
  for (int i = 0; i < n; ++i) {
    xs_[i] = points[remaining_[i]].x;
    ys_[i] = points[remaining_[i]].y;
  }

  // The remaining corners form a ring in counter-clockwise order (node k stands for remaining_[k]),
  // walked from the last: removing a corner is a relink, not a shift of everything after it. The
  // ear test reads the remaining points as one packed list in any order; a removed corner's slot
  // takes the last point's.
  next_.resize(n);
  slot_.resize(n);
  nodeAt_.resize(n);
  for (int i = 0; i < n; ++i) {
    next_[i] = i + 1 == n ? 0 : i + 1;
    slot_[i] = nodeAt_[i] = i;
  }
  int nv = n;
  // Each remaining corner gets two chances per ear found; running out means no ear exists.
  int count = 2 * nv;
  for (int cursor = nv - 1; nv > 2;) {
    if ((count--) <= 0) {
      out.complete = false;
      return;
    }
    const int u = cursor, v = next_[u], w = next_[v];
    if (!isEar(slot_[u], slot_[v], slot_[w], nv)) {
      cursor = v;
      continue;
    }
    out.indices.push_back(remaining_[u]);
    out.indices.push_back(remaining_[v]);
    out.indices.push_back(remaining_[w]);
    next_[u] = w;
    const int at = slot_[v], last = nv - 1, moved = nodeAt_[last];
    xs_[at] = xs_[last];
    ys_[at] = ys_[last];
    nodeAt_[at] = moved;
    slot_[moved] = at;
    --nv;
    count = 2 * nv;
    cursor = w;
  }
  // Ears were cut counter-clockwise; reversing the whole list turns every triangle clockwise.
  std::reverse(out.indices.begin(), out.indices.end());
}

Triangulation Triangulator::triangulate(const std::vector<Vector2>& points) {
  Triangulation t;
  triangulate(points, t);
  return t;
}

Triangulation triangulate(const std::vector<Vector2>& points) { return Triangulator().triangulate(points); }

// ---------------------------------------------------------------------------------------------------
// Outlines with holes.

namespace {

using i128 = __int128;

struct Node {
  std::int64_t x, y;
  int index;  // vertex index in the surface (outline points first, then each hole's)
  int prev, next;
  bool removed;
};

struct Pt {
  std::int64_t x, y;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
};

// Twice the signed area of triangle (a, b, c): positive for a left turn.
i128 orient(Pt a, Pt b, Pt c) {
  return static_cast<i128>(b.x - a.x) * (c.y - a.y) - static_cast<i128>(b.y - a.y) * (c.x - a.x);
}
int sgn(i128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

class HoleTriangulator {
 public:
  std::vector<Node> nodes;

  Pt pt(int i) const { return {nodes[i].x, nodes[i].y}; }

  // Adds a loop as a ring in the requested direction; returns one of its nodes, or -1.
  int addLoop(const Path& path, int firstIndex, bool wantCounterClockwise) {
    const int n = static_cast<int>(path.size());
    double a2 = signedAreaTwice(path);
    if (n < 3 || a2 == 0) return -1;
    bool reverse = (a2 > 0) != wantCounterClockwise;
    int first = static_cast<int>(nodes.size());
    for (int k = 0; k < n; ++k) {
      int i = reverse ? n - 1 - k : k;
      nodes.push_back({path[i].X, path[i].Y, firstIndex + i, 0, 0, false});
    }
    for (int k = 0; k < n; ++k) {
      nodes[first + k].prev = first + (k + n - 1) % n;
      nodes[first + k].next = first + (k + 1) % n;
    }
    return first;
  }

  // The nodes of the ring through `start`, in ring order.
  std::vector<int> ringOf(int start) const {
    std::vector<int> ring;
    int i = start;
    do {
      ring.push_back(i);
      i = nodes[i].next;
    } while (i != start);
    return ring;
  }
  // Left to right, then bottom to top; nodes at one point stay in ring order.
  std::vector<int> byPosition(std::vector<int> ring) const {
    std::stable_sort(ring.begin(), ring.end(), [&](int a, int b) {
      return nodes[a].x != nodes[b].x ? nodes[a].x < nodes[b].x : nodes[a].y < nodes[b].y;
    });
    return ring;
  }

  // True when the direction from node a toward point m leaves a into the filled side (left of
  // the ring), strictly between a's two edges.
  bool sectorContains(int a, Pt m) const {
    Pt p = pt(nodes[a].prev), c = pt(a), q = pt(nodes[a].next);
    if (orient(p, c, q) > 0) return orient(p, c, m) > 0 && orient(c, q, m) > 0;
    return orient(p, c, m) > 0 || orient(c, q, m) > 0;
  }

  // The same with the sector's edges included: a touching hole may run along the ring for a
  // stretch (both pass the same points), and its neighbour then lies on the ring's edge.
  bool sectorHolds(int a, Pt m) const {
    Pt p = pt(nodes[a].prev), c = pt(a), q = pt(nodes[a].next);
    if (orient(p, c, q) > 0) return orient(p, c, m) >= 0 && orient(c, q, m) >= 0;
    return orient(p, c, m) >= 0 || orient(c, q, m) >= 0;
  }

  static bool onOpenSegment(Pt a, Pt b, Pt p) {
    if (orient(a, b, p) != 0) return false;
    if (p == a || p == b) return false;
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
  }

  // Whether segment a-b crosses any edge of the rings that start at `starts`, other than at its
  // own end points.
  bool blocked(Pt a, Pt b, const std::vector<int>& starts) const {
    for (int s : starts) {
      int i = s;
      do {
        int j = nodes[i].next;
        Pt e1 = pt(i), e2 = pt(j);
        if (onOpenSegment(a, b, e1)) return true;
        if (onOpenSegment(e1, e2, a) || onOpenSegment(e1, e2, b)) return true;
        bool sharesEnd = e1 == a || e1 == b || e2 == a || e2 == b;
        if (!sharesEnd) {
          int o1 = sgn(orient(a, b, e1)), o2 = sgn(orient(a, b, e2));
          int o3 = sgn(orient(e1, e2, a)), o4 = sgn(orient(e1, e2, b));
          if (o1 * o2 < 0 && o3 * o4 < 0) return true;
        }
        i = j;
      } while (i != s);
    }
    return false;
  }

  // Joins the hole ring through node m to the outer ring (through `outer`) by a bridge to a visible
  // node. Returns false when no node is visible, which only degenerate input produces.
  bool bridge(int outer, int hole, const std::vector<int>& otherHoles) {
    // The hole's leftmost point sees the outer ring to its left once every hole further left is
    // already joined; other hole points are tried only as a fallback for degenerate input.
    std::vector<int> holeNodes = byPosition(ringOf(hole));
    std::vector<int> ring = ringOf(outer);
    std::vector<int> starts = otherHoles;
    starts.push_back(outer);
    starts.push_back(hole);
    // A hole that touches the ring at a point (the outline, or a hole joined before it) is joined
    // right there. A bridge anywhere else would leave the ring passing through that point twice,
    // crossing itself, and no ear could be cut around the crossing.
    for (int m : holeNodes) {
      const Pt mp = pt(m), toNext = pt(nodes[m].next), toPrev = pt(nodes[m].prev);
      for (int r : ring) {
        int at = r;
        if (pt(r) == mp) {
          if (!sectorHolds(r, toNext) || !sectorHolds(r, toPrev)) continue;
        } else if (onOpenSegment(pt(r), pt(nodes[r].next), mp)) {
          // On an edge between two ring points: the ring gets the touching point as a corner of
          // its own, which is drawn as the hole's point.
          at = insertAfter(r, m);
          if (!sectorHolds(at, toNext) || !sectorHolds(at, toPrev)) {
            remove(at);
            continue;
          }
        } else {
          continue;
        }
        split(at, m);
        return true;
      }
    }
    std::vector<std::pair<long double, int>> byDistance;
    for (int m : holeNodes) {
      Pt mp = pt(m);
      byDistance.clear();
      for (int r : ring) {
        long double dx = static_cast<long double>(nodes[r].x - mp.x);
        long double dy = static_cast<long double>(nodes[r].y - mp.y);
        byDistance.push_back({dx * dx + dy * dy, r});
      }
      std::stable_sort(byDistance.begin(), byDistance.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [d, r] : byDistance) {
        Pt rp = pt(r);
        if (rp == mp) {
          // The hole touches the ring at this point: a bridge of no length joins them.
          if (!sectorContains(r, pt(nodes[m].next)) || !sectorContains(r, pt(nodes[m].prev))) continue;
          split(r, m);
          return true;
        }
        if (!sectorContains(r, mp) || !sectorContains(m, rp)) continue;
        if (blocked(mp, rp, starts)) continue;
        split(r, m);
        return true;
      }
    }
    return false;
  }

  // A new ring node after a, at node m's point and with its vertex index.
  int insertAfter(int a, int m) {
    int n = static_cast<int>(nodes.size());
    Node copy = nodes[m];
    int after = nodes[a].next;
    copy.prev = a;
    copy.next = after;
    copy.removed = false;
    nodes.push_back(copy);
    nodes[a].next = n;
    nodes[after].prev = n;
    return n;
  }

  // Splices ring a and ring b together: a -> b ... b' -> a' -> (a's old next).
  void split(int a, int b) {
    int a2 = static_cast<int>(nodes.size());
    nodes.push_back(nodes[a]);
    int b2 = a2 + 1;
    nodes.push_back(nodes[b]);
    int an = nodes[a].next, bp = nodes[b].prev;
    nodes[a].next = b;
    nodes[b].prev = a;
    nodes[a2].next = an;
    nodes[an].prev = a2;
    nodes[b2].next = a2;
    nodes[a2].prev = b2;
    nodes[bp].next = b2;
    nodes[b2].prev = bp;
  }

  bool isEar(int e) const {
    int a = nodes[e].prev, b = nodes[e].next;
    Pt pa = pt(a), pe = pt(e), pb = pt(b);
    if (orient(pa, pe, pb) <= 0) return false;
    std::int64_t minX = std::min({pa.x, pe.x, pb.x}), maxX = std::max({pa.x, pe.x, pb.x});
    std::int64_t minY = std::min({pa.y, pe.y, pb.y}), maxY = std::max({pa.y, pe.y, pb.y});
    for (int p = nodes[b].next; p != a; p = nodes[p].next) {
      Pt pp = pt(p);
      if (pp.x < minX || pp.x > maxX || pp.y < minY || pp.y > maxY) continue;
      // Copies made by bridges sit exactly on a corner; they are the same point, not an obstacle.
      if (pp == pa || pp == pe || pp == pb) continue;
      if (orient(pa, pe, pp) >= 0 && orient(pe, pb, pp) >= 0 && orient(pb, pa, pp) >= 0) return false;
    }
    return true;
  }

  void remove(int e) {
    nodes[nodes[e].prev].next = nodes[e].next;
    nodes[nodes[e].next].prev = nodes[e].prev;
    nodes[e].removed = true;
  }

  // Drops edges of no length and spikes (out to a point and back to where it came from): they
  // cover nothing, and a hole joined where it runs along the ring for a stretch leaves both, the
  // shared stretch walked there and back. Left in, an ear could be cut across them. Returns a
  // node that is still on the ring.
  int dropEmpty(int start, int& count) {
    int i = start, unchanged = 0;
    while (count > 2 && unchanged < count) {
      int n = nodes[i].next, p = nodes[i].prev;
      if (pt(i) == pt(n)) {
        remove(n);
        --count;
        unchanged = 0;
      } else if (pt(p) == pt(n)) {
        remove(i);
        remove(n);
        count -= 2;
        i = p;
        unchanged = 0;
      } else {
        i = n;
        ++unchanged;
      }
    }
    return i;
  }

  // Where the ring passes one point twice, the two visits must touch, not cross: a hole that
  // touches the outline at two points cuts the grass in two, and after one join the ring runs
  // from one part into the other at the second point. Swapping the two visits' onward edges
  // there parts the ring into one ring per part.
  void uncross(int start) {
    std::vector<int> ring = byPosition(ringOf(start));
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
      for (size_t j = k + 1; j < ring.size() && pt(ring[j]) == pt(ring[k]); ++j) {
        int a = ring[k], b = ring[j];
        if (nodes[a].next == b || nodes[b].next == a) continue;
        if (!sectorContains(a, pt(nodes[b].next)) && !sectorContains(a, pt(nodes[b].prev))) continue;
        int an = nodes[a].next, bn = nodes[b].next;
        nodes[a].next = bn;
        nodes[bn].prev = a;
        nodes[b].next = an;
        nodes[an].prev = b;
      }
    }
  }

  bool clipEars(int start, int count, std::vector<int>& out) {
    int e = start;
    int sinceLast = 0;
    while (count > 2) {
      if (isEar(e)) {
        int a = nodes[e].prev, b = nodes[e].next;
        // Clockwise in the outline plane, like the plain triangulator's complete results.
        out.push_back(nodes[b].index);
        out.push_back(nodes[e].index);
        out.push_back(nodes[a].index);
        remove(e);
        --count;
        e = b;
        sinceLast = 0;
        continue;
      }
      e = nodes[e].next;
      if (++sinceLast < count) continue;
      // A full lap without an ear: drop one corner of no area (a collinear point or a spike),
      // which changes nothing that is drawn, and go on; with none left the outline is degenerate.
      int f = e;
      bool dropped = false;
      do {
        if (orient(pt(nodes[f].prev), pt(f), pt(nodes[f].next)) == 0) {
          e = nodes[f].next;
          remove(f);
          --count;
          dropped = true;
          break;
        }
        f = nodes[f].next;
      } while (f != e);
      if (!dropped) return false;
      sinceLast = 0;
    }
    return true;
  }
};

}  // namespace

Triangulation triangulateWithHoles(const Path& outline, const Paths& holes) {
  Triangulation out;
  std::vector<Vector2> pts = toWorldPoints(outline);
  out.area = signedArea(pts);
  if (outline.size() < 3) {
    out.area = 0.0f;
    return out;
  }
  // The filled area is the outline's less each hole's, whichever way the loops run.
  float holeArea = 0.0f;
  for (const Path& h : holes) {
    toWorldPoints(h, pts);
    if (h.size() >= 3) holeArea += platform::Mathf::abs(signedArea(pts));
  }
  out.area = out.area >= 0 ? out.area - holeArea : out.area + holeArea;

  HoleTriangulator t;
  int outer = t.addLoop(outline, 0, true);
  if (outer < 0) {
    out.complete = false;
    return out;
  }
  struct HoleRing {
    int start;
    std::int64_t leftX;
  };
  std::vector<HoleRing> rings;
  int firstIndex = static_cast<int>(outline.size());
  for (const Path& h : holes) {
    int s = t.addLoop(h, firstIndex, false);
    firstIndex += static_cast<int>(h.size());
    if (s < 0) continue;
    std::int64_t left = t.nodes[s].x;
    int i = s;
    do {
      left = std::min(left, t.nodes[i].x);
      i = t.nodes[i].next;
    } while (i != s);
    rings.push_back({s, left});
  }
  // Leftmost holes first: each then sees the outer ring to its left, undisturbed by later holes.
  std::stable_sort(rings.begin(), rings.end(),
                   [](const HoleRing& a, const HoleRing& b) { return a.leftX < b.leftX; });
  for (size_t k = 0; k < rings.size(); ++k) {
    std::vector<int> later;
    for (size_t j = k + 1; j < rings.size(); ++j) later.push_back(rings[j].start);
    if (!t.bridge(outer, rings[k].start, later)) out.complete = false;
  }
  auto ringSize = [&](int start) { return static_cast<int>(t.ringOf(start).size()); };
  int count = ringSize(outer);
  outer = t.dropEmpty(outer, count);
  // Holes that found no bridge stay out (complete is false already).
  std::vector<char> reachable(t.nodes.size(), 0);
  for (int i = outer, k = 0; k < count; ++k, i = t.nodes[i].next) reachable[i] = 1;
  t.uncross(outer);
  out.indices.reserve(t.nodes.size() * 3);
  // One ring, or one per part of grass when the holes cut it apart; each is filled on its own.
  std::vector<char> seen(t.nodes.size(), 0);
  for (int start = outer; start >= 0;) {
    int n = ringSize(start);
    for (int i = start, k = 0; k < n; ++k, i = t.nodes[i].next) seen[i] = 1;
    start = t.dropEmpty(start, n);
    if (n > 2 && !t.clipEars(start, n, out.indices)) out.complete = false;
    start = -1;
    for (size_t k = 0; k < t.nodes.size(); ++k)
      if (!seen[k] && !t.nodes[k].removed && reachable[k]) {
        start = static_cast<int>(k);
        break;
      }
  }
  return out;
}

}  // namespace field
