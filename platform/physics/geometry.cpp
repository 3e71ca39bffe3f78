/*
 * Answers overlap, ray and swept-sphere queries against spheres, capsules, oriented boxes and
 * triangle meshes. finishBounds has to run once a shape's geometry is set: the Shape queries
 * refuse a shape that is not marked valid, and the overlap tests also rely on its bounds. Those
 * queries then switch on the shape's kind and hand the work to primitive tests on points,
 * segments, boxes and triangles, while the mesh overlaps and sweeps share one triangle walk. The
 * functions keep no state between calls; results leave through return values and out parameters.
 */
#include "platform/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::geom {

namespace {

// Stands for "nothing hit yet" in the casts: a real hit is smaller, so a best distance still equal
// to it means a miss.
constexpr float kInf = std::numeric_limits<float>::infinity();

float dot(Vector3 a, Vector3 b) { return Vector3::dot(a, b); }
Vector3 cross(Vector3 a, Vector3 b) { return Vector3::cross(a, b); }
float dist2(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude(); }

// Plain comparisons: std::fmin and std::fmax are library calls here, and no input is NaN by
// the time it reaches a test.
inline float fmin2(float a, float b) { return a < b ? a : b; }
inline float fmax2(float a, float b) { return a > b ? a : b; }
inline Vector3 vmin(Vector3 a, Vector3 b) { return {fmin2(a.x, b.x), fmin2(a.y, b.y), fmin2(a.z, b.z)}; }
inline Vector3 vmax(Vector3 a, Vector3 b) { return {fmax2(a.x, b.x), fmax2(a.y, b.y), fmax2(a.z, b.z)}; }

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Unit normal of a direction, or zero when it is too short to have one.
Vector3 unit(Vector3 v) {
  float m = v.magnitude();
  // The cut-off avoids dividing by almost nothing. Callers have to cope with a zero result;
  // sweepSphere replaces it with the reversed direction.
  return m > 1e-12f ? v / m : Vector3{};
}

// Comparisons are inclusive, so boxes that merely touch do meet: on one axis [0,1] and [1,2] pass
// because 1 <= 1. Flat bounds, as of an axis-aligned triangle, work for the same reason.
bool boundsMeet(Vector3 amn, Vector3 amx, Vector3 bmn, Vector3 bmx) {
  return amn.x <= bmx.x && bmn.x <= amx.x && amn.y <= bmx.y && bmn.y <= amx.y && amn.z <= bmx.z &&
         bmn.z <= amx.z;
}

void triangleBounds(Vector3 a, Vector3 b, Vector3 c, Vector3& mn, Vector3& mx) {
  mn = vmin(vmin(a, b), c);
  mx = vmax(vmax(a, b), c);
}

// Segment p-q against a triangle, both sides: does it pass through?
bool segmentCrossesTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c) {
  // Solves p + d*t = a + e1*u + e2*v by Cramer's rule. Since d is the whole segment and not a unit
  // vector, t runs from 0 at p to 1 at q.
  Vector3 d = q - p, e1 = b - a, e2 = c - a;
  Vector3 pv = cross(d, e2);
  float det = dot(e1, pv);
  float nlen = cross(e1, e2).magnitude();
  // det grows with both the segment's length and the triangle's area, so the limit is scaled by
  // both. A segment parallel to the plane counts as not crossing; segmentTriangleDist2 then finds
  // any contact through its end-point and edge distances.
  if (std::fabs(det) <= 1e-7f * nlen * d.magnitude() || nlen == 0) return false;
  float inv = 1.0f / det;
  Vector3 tv = p - a;
  float u = dot(tv, pv) * inv;
  if (u < 0 || u > 1) return false;
  Vector3 qv = cross(tv, e1);
  float v = dot(d, qv) * inv;
  if (v < 0 || u + v > 1) return false;
  float t = dot(e2, qv) * inv;
  return t >= 0 && t <= 1;
}

}  // namespace

// Projects onto the three axes. They must be unit length and at right angles, or toWorld would not
// undo this and local distances would differ from world ones.
Vector3 Box::toLocal(Vector3 p) const {
  Vector3 r = p - center;
  return {dot(r, axis[0]), dot(r, axis[1]), dot(r, axis[2])};
}
Vector3 Box::toLocalDir(Vector3 d) const { return {dot(d, axis[0]), dot(d, axis[1]), dot(d, axis[2])}; }
Vector3 Box::toWorld(Vector3 l) const { return center + axis[0] * l.x + axis[1] * l.y + axis[2] * l.z; }

// Derives mn, mx, valid and coversBounds from the shape's geometry, so it has to be called again
// whenever that geometry changes.
void finishBounds(Shape& s) {
  Vector3 mn, mx;
  bool any = true;
  switch (s.kind) {
    case Shape::Kind::None:
      any = false;
      break;
    case Shape::Kind::Sphere: {
      Vector3 r{s.radius, s.radius, s.radius};
      mn = s.p0 - r;
      mx = s.p0 + r;
      break;
    }
    case Shape::Kind::Capsule: {
      Vector3 r{s.radius, s.radius, s.radius};
      mn = vmin(s.p0, s.p1) - r;
      mx = vmax(s.p0, s.p1) + r;
      break;
    }
    case Shape::Kind::Box: {
      // Each axis adds its own reach to the world extent, so e must start at zero. A box of half
      // size 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
      Vector3 e;
      for (int i = 0; i < 3; ++i) {
        const Vector3& a = s.box.axis[i];
        float h = s.box.half[i];
        e += Vector3{std::fabs(a.x) * h, std::fabs(a.y) * h, std::fabs(a.z) * h};
      }
      mn = s.box.center - e;
      mx = s.box.center + e;
      break;
    }
    case Shape::Kind::Mesh: {
      const Vector3* cs = s.cornerData();
      std::size_t n = s.cornerCount();
      // A mesh without corners has no bounds to give, so it becomes invalid instead of a point at
      // some arbitrary place.
      if (n == 0) {
        any = false;
        break;
      }
      mn = mx = cs[0];
      for (std::size_t i = 0; i < n; ++i) {
        mn = vmin(mn, cs[i]);
        mx = vmax(mx, cs[i]);
      }
      break;
    }
  }
  s.mn = mn;
  s.mx = mx;
  // An infinite or NaN extent would upset every later comparison, so such a shape is left out of
  // all queries. The radius is checked for every kind, even those whose bounds do not use it.
  s.valid = any && finite(mn) && finite(mx) && std::isfinite(s.radius);
  // Worked out once here so that overlapSphereMesh can replace the triangle walk by a single box
  // test. It needs the final mn and mx, hence its place after them.
  s.coversBounds =
      s.valid && s.kind == Shape::Kind::Mesh && trianglesCoverBounds(s.cornerData(), s.cornerCount(), mn, mx);
}

// True only for a horizontal mesh whose triangles tile the x-z rectangle of its bounds without
// gaps or overlaps. False merely means "not proven", and costs the caller the slower triangle
// walk, so every doubtful case returns false.
bool trianglesCoverBounds(const Vector3* cs, std::size_t n, Vector3 mn, Vector3 mx) {
  // Meshes larger than a small tile's surface are not worth the check at every rebuild.
  constexpr std::size_t kMaxTriangles = 64;
  std::size_t tris = n / 3;
  // The height must match exactly: a slightly tilted tile does not fill its bounds. The negated
  // comparisons also turn away rectangles without width or depth, whose area would make the
  // relative tolerances below meaningless.
  if (tris == 0 || tris > kMaxTriangles || mn.y != mx.y || !(mn.x < mx.x) || !(mn.z < mx.z)) return false;
  // Signed areas in x-z: one sign for all, and (cheap first) summing to the rectangle's area.
  // The sum is only a filter for tiles with a bite out of them; the edge walk below is the proof.
  double rect = double(mx.x - mn.x) * double(mx.z - mn.z), sum = 0;
  int sign = 0;
  for (std::size_t t = 0; t < tris; ++t) {
    const Vector3 &a = cs[3 * t], &b = cs[3 * t + 1], &c = cs[3 * t + 2];
    // Taken in doubles because the subtraction of two similar products loses digits in float. The
    // sign tells which way the triangle turns as seen in x-z.
    double area =
        0.5 * ((double(b.x) - a.x) * (double(c.z) - a.z) - (double(c.x) - a.x) * (double(b.z) - a.z));
    int s = area > 0 ? 1 : (area < 0 ? -1 : 0);
    // A triangle without area, or one turning against the others, ends the check: the winding
    // argument below holds only if all turn the same way.
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
    sum += std::fabs(area);
  }
  if (std::fabs(sum - rect) > 1e-4 * rect) return false;
  // The triangles' edges, directed as they turn. Every point inside is covered as many times as
  // the edges wind around it; shared edges (same corners, opposite ways) cancel, and if what is
  // left lies on the rectangle's sides it is a closed path around it, so its signed area says
  // how many times it goes round. Once round, with every triangle turning that way, means every
  // point is covered exactly once.
  // Each edge is kept with its ends in a fixed order and the way it runs, so that sorting
  // brings the two sides of a shared edge together.
  struct Edge {
    // Only x and z are kept, since all corners were found to share one height.
    float ax, az, bx, bz;
    int way;  // +1 when it runs from a to b
    bool operator<(const Edge& o) const {
      if (ax != o.ax) return ax < o.ax;
      if (az != o.az) return az < o.az;
      if (bx != o.bx) return bx < o.bx;
      return bz < o.bz;
    }
    bool sameEnds(const Edge& o) const { return ax == o.ax && az == o.az && bx == o.bx && bz == o.bz; }
  };
  // Three edges for each triangle, 192 at most. The early return on kMaxTriangles is what keeps
  // the writes below inside this array.
  Edge edges[3 * kMaxTriangles];
  std::size_t m = 0;
  for (std::size_t t = 0; t < tris; ++t)
    for (int k = 0; k < 3; ++k) {
      const Vector3& p = cs[3 * t + k];
      const Vector3& q = cs[3 * t + (k + 1) % 3];
      // The end with the smaller x comes first, or the smaller z when x is equal. Two neighbours
      // that share an edge therefore store the same ends, one with way 1 and the other with -1.
      bool forward = p.x < q.x || (p.x == q.x && p.z < q.z);
      edges[m++] = forward ? Edge{p.x, p.z, q.x, q.z, 1} : Edge{q.x, q.z, p.x, p.z, -1};
    }
  std::sort(edges, edges + m);
  double winding = 0;
  // Takes one run of equal edges at a time. A square cut along its diagonal gives six edges: the
  // two diagonal ones net to 0 and drop out, and the four sides stay.
  for (std::size_t i = 0; i < m;) {
    std::size_t j = i;
    int net = 0;
    for (; j < m && edges[j].sameEnds(edges[i]); ++j) net += edges[j].way;
    const Edge& e = edges[i];
    i = j;
    if (net == 0) continue;
    // Compared exactly, which works because mn and mx are copied from these same corners. An
    // uncancelled edge elsewhere means a gap, an overlap or a T-junction in the tiling.
    bool onSide = (e.ax == mn.x && e.bx == mn.x) || (e.ax == mx.x && e.bx == mx.x) ||
                  (e.az == mn.z && e.bz == mn.z) || (e.az == mx.z && e.bz == mx.z);
    if (!onSide) return false;
    // The shoelace sum, one term for each remaining edge. For the square from 0 to 2 walked
    // counter-clockwise, the side x = 2 gives 0.5 * (2*2 - 2*0) = 2, the side z = 2 gives -1 * 0.5
    // * (0*2 - 2*2) = 2 and the others 0: together 4, the rectangle's area.
    winding += net * 0.5 * (double(e.ax) * e.bz - double(e.bx) * e.az);
  }
  // Multiplying by sign makes the area positive for either turning direction. Going round twice
  // would give twice the rectangle and fail.
  return std::fabs(winding * sign - rect) <= 1e-6 * rect;
}

Vector3 closestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  Vector3 ab = b - a;
  float len2 = dot(ab, ab);
  // A segment of no length is a point; returning here avoids a division by zero, and lets capsules
  // with equal ends behave as spheres.
  if (len2 <= 0) return a;
  float t = std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// The order of the tests matters: each edge test assumes that the corner regions checked before it
// have been ruled out. The result may lie on a corner, an edge or the face.
Vector3 closestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  // Voronoi regions of the corners, then the edges, then the face.
  Vector3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vector3 bp = p - b;
  float d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge. With
  // ab of length 2 and p lying 0.5 along it, d1 = 1 and d3 = -3, which gives 1 / 4.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vector3 cp = p - c;
  float d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float sum = va + vb + vc;
  // Written as a negation so that a NaN sum also takes this branch instead of being divided by.
  if (!(sum > 0)) {
    // A degenerate (flat) triangle: the nearest of its edges.
    Vector3 best = closestOnSegment(p, a, b);
    for (Vector3 q : {closestOnSegment(p, b, c), closestOnSegment(p, c, a)})
      if (dist2(p, q) < dist2(p, best)) best = q;
    return best;
  }
  float v = vb / sum, w = vc / sum;
  return a + ab * v + ac * w;
}

// Clamping in the box's own frame treats the axes separately. A point inside is not moved, so its
// distance to the result is zero up to rounding.
Vector3 closestOnBox(Vector3 p, const Box& b) {
  Vector3 l = b.toLocal(p);
  for (int i = 0; i < 3; ++i) l[i] = std::clamp(l[i], -b.half[i], b.half[i]);
  return b.toWorld(l);
}

// Squared distance between segments p1-q1 and p2-q2. It finds the best s on the first line, then
// the best t for that s, and where t falls outside its segment, clamps t and works out s again.
float segmentSegmentDist2(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  constexpr float tiny = 1e-12f;
  float s, t;
  if (a <= tiny && e <= tiny) return dot(r, r);
  // Segments of no length are handled apart, as dividing by their squared length would fail.
  // Capsules with coinciding ends arrive here.
  if (a <= tiny) {
    s = 0;
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = dot(d1, r);
    if (e <= tiny) {
      t = 0;
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments have no single nearest pair, and denom goes to zero. Any s will do as a
      // start, because t and, if needed, s are adjusted to it below.
      s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // For (0,0)-(4,0) and (2,1)-(2,3): a = 16, e = 4, b = 0, c = -8 and f = -2, so s = 32/64 =
      // 0.5 and t = -0.5. Clamping t to 0 gives s = 8/16 = 0.5 again, and the points (2,0) and
      // (2,1) lie 1 apart.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return dist2(p1 + d1 * s, p2 + d2 * t);
}

// Unless the segment passes through, the nearest pair involves either an end of the segment or an
// edge of the triangle, so two point tests and three edge tests cover every case.
float segmentTriangleDist2(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c) {
  if (segmentCrossesTriangle(p, q, a, b, c)) return 0;
  float best = std::min(dist2(p, closestOnTriangle(p, a, b, c)), dist2(q, closestOnTriangle(q, a, b, c)));
  best = std::min(best, segmentSegmentDist2(p, q, a, b));
  best = std::min(best, segmentSegmentDist2(p, q, b, c));
  best = std::min(best, segmentSegmentDist2(p, q, c, a));
  return best;
}

float segmentBoxDist2(Vector3 p, Vector3 q, const Box& box) {
  // The distance from a point moving along the segment to a convex box is convex in the
  // segment parameter, so a golden-section search finds its minimum.
  Vector3 lp = box.toLocal(p), lq = box.toLocal(q);
  // Squared distance to the box at parameter t: only the part of each coordinate beyond the half
  // size counts, so it is 0 anywhere inside.
  auto f = [&](float t) {
    Vector3 x = lp + (lq - lp) * t;
    float d = 0;
    for (int i = 0; i < 3; ++i) {
      float over = std::fabs(x[i]) - box.half[i];
      if (over > 0) d += over * over;
    }
    return d;
  };
  // With this ratio, one of the two inner points of the narrowed interval falls on an old one, so
  // each step needs just one new evaluation of f.
  constexpr float g = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  // A step keeps about 0.618 of the interval, so some 34 steps bring it down to 1e-7. The count is
  // a backstop in case rounding stops it from shrinking.
  for (int i = 0; i < 60 && hi - lo > 1e-7f; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = f(x2);
    }
  }
  // The search closes in on the ends but does not evaluate them, so a minimum at p or q itself is
  // sampled separately.
  return std::min({f1, f2, f(0), f(1), f((lo + hi) * 0.5f)});
}

// In the box's frame the box is centred and axis-aligned, which reduces its projection on any axis
// to a sum of half sizes. One axis with a gap wider than kSkin proves that the two are apart.
bool triangleBoxOverlap(Vector3 a, Vector3 b, Vector3 c, const Box& box) {
  // Separating axes: the box's three, the triangle's normal, and the nine edge crosses.
  Vector3 v[3] = {box.toLocal(a), box.toLocal(b), box.toLocal(c)};
  Vector3 h = box.half;
  for (int i = 0; i < 3; ++i) {
    float mn = std::min({v[0][i], v[1][i], v[2][i]}), mx = std::max({v[0][i], v[1][i], v[2][i]});
    if (mn > h[i] + kSkin || mx < -h[i] - kSkin) return false;
  }
  Vector3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  Vector3 n = cross(e[0], e[1]);
  float nl = n.magnitude();
  // A flat triangle has no usable normal, so this axis is skipped and the others decide.
  if (nl > 1e-12f) {
    float d = dot(n, v[0]);
    float rad = h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
    // n is not normalised, so both d and rad are nl times too large; the skin has to be scaled by
    // nl to match.
    if (std::fabs(d) > rad + kSkin * nl) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const Vector3& ed = e[j];
    // The cross products of the box's x, y and z axes with this edge, written out with their
    // zeros.
    Vector3 axes[3] = {{0, -ed.z, ed.y}, {ed.z, 0, -ed.x}, {-ed.y, ed.x, 0}};
    for (const Vector3& ax : axes) {
      float len2 = ax.sqrMagnitude();
      // An edge parallel to a box axis gives a null axis, on which everything projects to 0 and
      // nothing can be told apart.
      if (len2 < 1e-14f) continue;
      float p0 = dot(ax, v[0]), p1 = dot(ax, v[1]), p2 = dot(ax, v[2]);
      float rad = h.x * std::fabs(ax.x) + h.y * std::fabs(ax.y) + h.z * std::fabs(ax.z);
      float tol = kSkin * std::sqrt(len2);
      if (std::min({p0, p1, p2}) > rad + tol || std::max({p0, p1, p2}) < -rad - tol) return false;
    }
  }
  return true;
}

// Tests fifteen axes: three from each box and the nine crosses of their edges. It works in A's
// frame, where R[i][j] is the cosine between axis i of A and axis j of B.
bool boxBoxOverlap(const Box& A, const Box& B) {
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = dot(A.axis[i], B.axis[j]);
      // The small bias keeps near-parallel edge pairs from producing a null axis.
      AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  Vector3 tw = B.center - A.center;
  float t[3] = {dot(tw, A.axis[0]), dot(tw, A.axis[1]), dot(tw, A.axis[2])};
  const Vector3& a = A.half;
  const Vector3& b = B.half;
  float ra, rb;
  for (int i = 0; i < 3; ++i) {
    ra = a[i];
    // How far B reaches along A's axis i. The next loop does the reverse, measuring A along B's
    // axes.
    rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ra + rb + kSkin) return false;
  }
  for (int j = 0; j < 3; ++j) {
    ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j];
    rb = b[j];
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb + kSkin) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
      rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
      // The centre offset projected on the cross of A's axis i and B's axis j. The axis is not
      // normalised, but ra and rb shrink with it in the same way. For parallel edges d is near 0
      // and the bias keeps the radii above it, so no false gap appears.
      float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(d) > ra + rb + kSkin) return false;
    }
  }
  return true;
}

// u is the weight of b and v that of c; a has the remaining 1 - u - v. A point off the plane is
// treated as if projected onto it.
void barycentric(Vector3 p, Vector3 a, Vector3 b, Vector3 c, float& u, float& v) {
  Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
  float d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1);
  float d20 = dot(v2, v0), d21 = dot(v2, v1);
  float denom = d00 * d11 - d01 * d01;
  // A triangle without area gives u = v = 0, which stands for corner a.
  if (!(std::fabs(denom) > 0)) {
    u = v = 0;
    return;
  }
  u = (d11 * d20 - d01 * d21) / denom;
  v = (d00 * d21 - d01 * d20) / denom;
}

// d must have unit length, since the quadratic is solved without its leading term. From 5 units
// away straight at a sphere of radius 1: b = -5, cc = 24 and disc = 1, so t = 5 - 1 = 4. On a miss
// t is left alone.
bool raySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
  // Doubles: at a few hundred units from the origin the float products lose the answer.
  double mx = o.x - c.x, my = o.y - c.y, mz = o.z - c.z;
  double b = mx * d.x + my * d.y + mz * d.z;
  double cc = mx * mx + my * my + mz * mz - double(r) * r;
  if (cc < 0) return false;  // starts inside
  if (b > 0) return false;   // outside and moving away
  double disc = b * b - cc;
  if (disc < 0) return false;
  double tt = -b - std::sqrt(disc);
  // Starting right on the surface, rounding can put the entry slightly behind the origin; that
  // counts as a hit at 0.
  t = static_cast<float>(tt < 0 ? 0 : tt);
  return true;
}

// The first entry into the cylinder's side or either end sphere, for a unit d. Like raySphere it
// reports nothing when the origin is already inside.
bool rayCapsule(Vector3 o, Vector3 d, Vector3 a, Vector3 b, float r, float& t) {
  if (dist2(o, closestOnSegment(o, a, b)) < r * r) return false;
  float best = kInf;
  double bax = b.x - a.x, bay = b.y - a.y, baz = b.z - a.z;
  double baba = bax * bax + bay * bay + baz * baz;
  if (baba > 1e-12) {
    double oax = o.x - a.x, oay = o.y - a.y, oaz = o.z - a.z;
    double bard = bax * d.x + bay * d.y + baz * d.z;
    double baoa = bax * oax + bay * oay + baz * oaz;
    double rdoa = d.x * oax + d.y * oay + d.z * oaz;
    double oaoa = oax * oax + oay * oay + oaz * oaz;
    double A = baba - bard * bard;
    double B = baba * rdoa - baoa * bard;
    double C = baba * oaoa - baoa * baoa - double(r) * r * baba;
    // A nears zero when the ray runs along the capsule's axis. It cannot enter through the side
    // then, and the end spheres alone decide.
    if (A > 1e-12 * baba) {
      double h = B * B - A * C;
      if (h >= 0) {
        double t1 = (-B - std::sqrt(h)) / A;
        // Position of the hit along the axis, scaled so that 0 is at a and baba at b. Outside that
        // range the ray met the endless cylinder beyond the capsule, and the hit is dropped.
        double y = baoa + t1 * bard;
        if (t1 >= 0 && y >= 0 && y <= baba) best = static_cast<float>(t1);
      }
    }
  }
  float ts;
  // Whole spheres are tested, not just the outer halves. The inner halves lie within the cylinder,
  // which the ray enters earlier, so taking the smallest distance is enough.
  if (raySphere(o, d, a, r, ts)) best = std::min(best, ts);
  if (raySphere(o, d, b, r, ts)) best = std::min(best, ts);
  if (best == kInf) return false;
  t = best;
  return true;
}

// Cuts the ray against three pairs of parallel planes; the ray is in the box while it is between
// all three pairs. From x = -3 along +x at a half size of 1: t1 = 2 and t2 = 4, so the hit is at 2
// with normal -x.
bool rayBox(Vector3 o, Vector3 d, const Box& box, float& t, Vector3& normal) {
  Vector3 lo = box.toLocal(o), ld = box.toLocalDir(d);
  float tmin = -kInf, tmax = kInf;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    float h = box.half[i];
    // Parallel to this pair of planes, the ray is between them throughout or not at all, and
    // dividing by ld[i] has to be avoided.
    if (std::fabs(ld[i]) < 1e-12f) {
      if (lo[i] < -h || lo[i] > h) return false;
      continue;
    }
    float t1 = (-h - lo[i]) / ld[i], t2 = (h - lo[i]) / ld[i];
    float s = -1;  // entering through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    // The box is entered when the last pair of planes is, so the largest entry distance also names
    // the face for the normal.
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0) return false;  // starts inside (or the box lies behind)
  t = tmin;
  normal = box.axis[axis] * sign;
  return true;
}

bool rayTriangle(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c, bool frontOnly, float& t, float& u,
                 float& v) {
  Vector3 e1 = b - a, e2 = c - a;
  Vector3 pv = cross(d, e2);
  float det = dot(e1, pv);  // = -dot(d, front normal)
  float nlen = cross(e1, e2).magnitude();
  float minDet = 1e-7f * nlen;
  if (nlen == 0) return false;
  // det is positive when the ray runs against the normal cross(e1, e2), so frontOnly drops
  // triangles seen from behind. The limit grows with the triangle's area, which treats small and
  // large triangles alike.
  if (frontOnly ? det <= minDet : std::fabs(det) <= minDet) return false;
  float inv = 1.0f / det;
  Vector3 tv = o - a;
  float uu = dot(tv, pv) * inv;
  constexpr float tol = 1e-6f;  // shared edges must not leave a crack between triangles
  if (uu < -tol || uu > 1 + tol) return false;
  Vector3 qv = cross(tv, e1);
  float vv = dot(d, qv) * inv;
  if (vv < -tol || uu + vv > 1 + tol) return false;
  float tt = dot(e2, qv) * inv;
  if (tt < 0) return false;
  t = tt;
  u = uu;
  v = vv;
  return true;
}

// Expects a sphere that does not yet touch the box: from inside, rayCapsule reports nothing and
// entry faces lie behind. sweepSphere tests for overlap first.
bool sweepSphereBox(Vector3 o, float r, Vector3 d, const Box& box, float& t) {
  // The swept sphere's centre against the box grown by r: six pushed-out faces, and twelve
  // edge capsules whose ends cover the rounded corners.
  Vector3 lo = box.toLocal(o), ld = box.toLocalDir(d);
  const Vector3& h = box.half;
  float best = kInf;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ld[i]) < 1e-12f) continue;
    for (float s : {-1.0f, 1.0f}) {
      if (ld[i] * s >= 0) continue;  // moving away from this face
      // When the centre meets the face plane moved out by r. With h = 1, r = 0.5, lo = -4 and ld =
      // 1 the plane is at -1.5, so tt = 2.5.
      float tt = (s * (h[i] + r) - lo[i]) / ld[i];
      if (tt < 0 || tt >= best) continue;
      Vector3 p = lo + ld * tt;
      int j = (i + 1) % 3, k = (i + 2) % 3;
      // Counts only if the centre is over the flat face itself. Beyond its border the grown box is
      // rounded, and the edge capsules below give the answer.
      if (std::fabs(p[j]) <= h[j] * (1 + 1e-6f) && std::fabs(p[k]) <= h[k] * (1 + 1e-6f)) best = tt;
    }
  }
  // With no radius the grown box is the box itself, and its faces are enough.
  if (r > 0) {
    for (int i = 0; i < 3; ++i) {
      int j = (i + 1) % 3, k = (i + 2) % 3;
      for (float sj : {-1.0f, 1.0f})
        for (float sk : {-1.0f, 1.0f}) {
          Vector3 a, b;
          // An edge parallel to axis i; the signs sj and sk choose one of the four.
          a[i] = -h[i];
          b[i] = h[i];
          a[j] = b[j] = sj * h[j];
          a[k] = b[k] = sk * h[k];
          float tt;
          if (rayCapsule(lo, ld, a, b, r, tt)) best = std::min(best, tt);
        }
    }
  }
  if (best == kInf) return false;
  t = best;
  return true;
}

bool sweepSphereTriangle(Vector3 o, float r, Vector3 d, Vector3 a, Vector3 b, Vector3 c, float& t) {
  float best = kInf;
  Vector3 n = cross(b - a, c - a);
  float nl = n.magnitude();
  if (nl > 1e-12f) {
    n = n / nl;
    float dist0 = dot(o - a, n), dn = dot(d, n);
    if (dn < 0 && dist0 >= r) {
      // The face is met first if the touching point lies inside it.
      float tt = (dist0 - r) / -dn;
      // The point where the sphere first touches the triangle's plane: its centre at tt, moved
      // back by r along the normal.
      Vector3 q = o + d * tt - n * r;
      float u, v;
      barycentric(q, a, b, c, u, v);
      constexpr float tol = 1e-6f;
      if (u >= -tol && v >= -tol && u + v <= 1 + tol) {
        // Returning at once is right because the sphere cannot reach an edge before it reaches the
        // plane containing it.
        t = tt;
        return true;
      }
    }
  }
  // Reached when the sphere touches the plane outside the triangle, starts nearer to it than r or
  // comes from behind. The capsules' ends also cover the corners.
  float tt;
  if (rayCapsule(o, d, a, b, r, tt)) best = std::min(best, tt);
  if (rayCapsule(o, d, b, c, r, tt)) best = std::min(best, tt);
  if (rayCapsule(o, d, c, a, r, tt)) best = std::min(best, tt);
  if (best == kInf) return false;
  t = best;
  return true;
}

bool overlapSphere(const Shape& s, Vector3 c, float r) {
  if (!s.valid) return false;
  // Gaps up to kSkin count as contact, so that resting shapes do not flicker between touching and
  // apart through rounding.
  float rr = r + kSkin;
  Vector3 e{rr, rr, rr};
  if (!boundsMeet(c - e, c + e, s.mn, s.mx)) return false;
  switch (s.kind) {
    case Shape::Kind::None:
      return false;
    case Shape::Kind::Sphere: {
      float R = s.radius + rr;
      return dist2(c, s.p0) <= R * R;
    }
    case Shape::Kind::Capsule: {
      float R = s.radius + rr;
      return dist2(c, closestOnSegment(c, s.p0, s.p1)) <= R * R;
    }
    case Shape::Kind::Box:
      return dist2(c, closestOnBox(c, s.box)) <= rr * rr;
    // Passes r without the skin, because sphereMeetsTriangles adds it itself; passing rr would
    // count it twice.
    case Shape::Kind::Mesh:
      return overlapSphereMesh(s.cornerData(), s.cornerCount(), s.mn, s.mx, s.coversBounds, c, r);
  }
  return false;
}

bool overlapSphereMesh(const Vector3* cs, std::size_t n, Vector3 mn, Vector3 mx, bool coversBounds, Vector3 c,
                       float r) {
  Reach reach = sphereReachesBounds(mn, mx, c, r);
  // The bounds alone settle most of the outcomes; only Near needs a closer look. The flag then
  // allows one box test in place of all triangles.
  if (reach != Reach::Near) return reach == Reach::Holds;
  return coversBounds ? sphereMeetsBox(mn, mx, c, r) : sphereMeetsTriangles(cs, n, c, r);
}

namespace {
// The triangle walk of every mesh test: visit(a, b, c, index) for each triangle whose bounds meet
// [qmn, qmx], until visit returns true (then so does the walk).
template <class Visit>
bool visitTrianglesNear(const Vector3* cs, std::size_t n, Vector3 qmn, Vector3 qmx, Visit&& visit) {
  // Stops before an incomplete triple: with 7 corners it visits those starting at 0 and 3 and
  // leaves the last one out.
  for (std::size_t i = 0; i + 2 < n; i += 3) {
    const Vector3& a = cs[i];
    const Vector3& b = cs[i + 1];
    const Vector3& c = cs[i + 2];
    Vector3 tmn, tmx;
    triangleBounds(a, b, c, tmn, tmx);
    // The cheap bounds test comes first, so visit runs only for triangles near the query. A
    // visitor that wants to see them all must return false each time, as sweepSphere's does.
    if (boundsMeet(qmn, qmx, tmn, tmx) && visit(a, b, c, static_cast<int>(i / 3))) return true;
  }
  return false;
}

// Whether any triangle whose bounds meet [qmn, qmx] passes the exact test `meets(a, b, c)`.
template <class Meets>
bool anyTriangleMeets(const Vector3* cs, std::size_t n, Vector3 qmn, Vector3 qmx, Meets&& meets) {
  return visitTrianglesNear(cs, n, qmn, qmx, [&](const Vector3& a, const Vector3& b, const Vector3& c, int) {
    return meets(a, b, c);
  });
}
}  // namespace

bool sphereMeetsTriangles(const Vector3* cs, std::size_t n, Vector3 c, float r) {
  float rr = r + kSkin;
  Vector3 e{rr, rr, rr};
  return anyTriangleMeets(cs, n, c - e, c + e, [&](const Vector3& a, const Vector3& b, const Vector3& cc) {
    return dist2(c, closestOnTriangle(c, a, b, cc)) <= rr * rr;
  });
}

namespace {

bool capsuleMeetsMesh(Vector3 p, Vector3 q, float r, const Shape& m) {
  float rr = r + kSkin;
  Vector3 e{rr, rr, rr};
  return anyTriangleMeets(m.cornerData(), m.cornerCount(), vmin(p, q) - e, vmax(p, q) + e,
                          [&](const Vector3& a, const Vector3& b, const Vector3& c) {
                            return segmentTriangleDist2(p, q, a, b, c) <= rr * rr;
                          });
}

// bmn and bmx must already include the skin, or triangles within kSkin of the box would be skipped
// before the exact test could accept them.
bool boxMeetsMesh(const Box& box, Vector3 bmn, Vector3 bmx, const Shape& m) {
  return anyTriangleMeets(
      m.cornerData(), m.cornerCount(), bmn, bmx,
      [&](const Vector3& a, const Vector3& b, const Vector3& c) { return triangleBoxOverlap(a, b, c, box); });
}

}  // namespace

bool overlap(const Shape& a0, const Shape& b0) {
  if (!a0.valid || !b0.valid) return false;
  Vector3 skin{kSkin, kSkin, kSkin};
  // One side alone is widened: growing both would let pairs up to two skins apart through to the
  // exact tests.
  if (!boundsMeet(a0.mn - skin, a0.mx + skin, b0.mn, b0.mx)) return false;
  // Order the pair so that the simpler kind comes first.
  const Shape& a = a0.kind <= b0.kind ? a0 : b0;
  // The switch depends on the order of the Kind values: Sphere, Capsule, Box, Mesh. Each case
  // handles only partners of its own kind or later ones, and its last return takes whatever
  // remains to be a mesh.
  const Shape& b = a0.kind <= b0.kind ? b0 : a0;
  using K = Shape::Kind;
  switch (a.kind) {
    case K::Sphere:
      return overlapSphere(b, a.p0, a.radius);
    case K::Capsule: {
      float R = a.radius + b.radius + kSkin;
      if (b.kind == K::Capsule) return segmentSegmentDist2(a.p0, a.p1, b.p0, b.p1) <= R * R;
      if (b.kind == K::Box) {
        float rr = a.radius + kSkin;
        return segmentBoxDist2(a.p0, a.p1, b.box) <= rr * rr;
      }
      return capsuleMeetsMesh(a.p0, a.p1, a.radius, b);
    }
    case K::Box:
      if (b.kind == K::Box) return boxBoxOverlap(a.box, b.box);
      return boxMeetsMesh(a.box, a.mn - skin, a.mx + skin, b);
    case K::Mesh:
      // Two triangle soups have no inside; like the platform, they do not touch each other.
      return false;
    case K::None:
      return false;
  }
  return false;
}

// d must be a unit vector for the distances to hold. Solid shapes give no hit from inside, and
// meshes are hit only from the front. out is written only on a hit.
bool raycast(const Shape& s, Vector3 o, Vector3 d, float maxDistance, RayResult& out) {
  if (!s.valid) return false;
  float t;
  switch (s.kind) {
    case Shape::Kind::None:
      return false;
    case Shape::Kind::Sphere:
      if (!raySphere(o, d, s.p0, s.radius, t) || t > maxDistance) return false;
      out.distance = t;
      out.point = o + d * t;
      out.normal = unit(out.point - s.p0);
      return true;
    case Shape::Kind::Capsule:
      if (!rayCapsule(o, d, s.p0, s.p1, s.radius, t) || t > maxDistance) return false;
      out.distance = t;
      out.point = o + d * t;
      out.normal = unit(out.point - closestOnSegment(out.point, s.p0, s.p1));
      return true;
    case Shape::Kind::Box: {
      Vector3 n;
      if (!rayBox(o, d, s.box, t, n) || t > maxDistance) return false;
      out.distance = t;
      out.point = o + d * t;
      out.normal = n;
      return true;
    }
    case Shape::Kind::Mesh: {
      // Starting at maxDistance does the range check as well: a farther hit never gets past t <=
      // best. With equal distances the later triangle wins.
      float best = maxDistance;
      int tri = -1;
      float bu = 0, bv = 0;
      const Vector3* cs = s.cornerData();
      std::size_t n = s.cornerCount();
      for (std::size_t i = 0; i + 2 < n; i += 3) {
        float u, v;
        if (rayTriangle(o, d, cs[i], cs[i + 1], cs[i + 2], true, t, u, v) && t <= best) {
          best = t;
          tri = static_cast<int>(i / 3);
          bu = u;
          bv = v;
        }
      }
      if (tri < 0) return false;
      const Vector3& a = cs[tri * 3];
      const Vector3& b = cs[tri * 3 + 1];
      const Vector3& c = cs[tri * 3 + 2];
      out.distance = best;
      out.point = o + d * best;
      out.normal = unit(cross(b - a, c - a));
      out.triangle = tri;
      out.u = bu;
      out.v = bv;
      return true;
    }
  }
  return false;
}

// Moves a sphere of radius r from o along the unit direction d. A hit gives the distance travelled
// by the centre, the contact point on the shape and a normal pointing towards the sphere.
Sweep sweepSphere(const Shape& s, Vector3 o, float r, Vector3 d, float maxDistance, RayResult& out) {
  if (!s.valid) return Sweep::Miss;
  // Must come before the casts, which report a miss when they start inside and would hide the
  // overlap.
  if (overlapSphere(s, o, r)) return Sweep::StartOverlap;
  if (!(maxDistance > 0) || d.sqrMagnitude() == 0) return Sweep::Miss;
  float t = kInf;
  switch (s.kind) {
    case Shape::Kind::None:
      return Sweep::Miss;
    case Shape::Kind::Sphere: {
      // Growing the target by r turns the moving sphere into a ray. With radius 1 at the origin, r
      // = 0.5 and a start at x = -4 along +x, t = 2.5; the centre stops at -1.5 and the contact
      // point is at x = -1.
      if (!raySphere(o, d, s.p0, s.radius + r, t) || t > maxDistance) return Sweep::Miss;
      Vector3 at = o + d * t;
      Vector3 n = unit(at - s.p0);
      out.point = s.p0 + n * s.radius;
      out.normal = n;
      break;
    }
    case Shape::Kind::Capsule: {
      if (!rayCapsule(o, d, s.p0, s.p1, s.radius + r, t) || t > maxDistance) return Sweep::Miss;
      Vector3 at = o + d * t;
      Vector3 q = closestOnSegment(at, s.p0, s.p1);
      Vector3 n = unit(at - q);
      out.point = q + n * s.radius;
      out.normal = n;
      break;
    }
    case Shape::Kind::Box: {
      if (!sweepSphereBox(o, r, d, s.box, t) || t > maxDistance) return Sweep::Miss;
      Vector3 at = o + d * t;
      out.point = closestOnBox(at, s.box);
      out.normal = unit(at - out.point);
      break;
    }
    case Shape::Kind::Mesh: {
      // The reach of the sweep bounds which triangles can matter.
      float reach = std::isfinite(maxDistance) ? maxDistance : 1e30f;
      Vector3 e{r + kSkin, r + kSkin, r + kSkin};
      Vector3 end = o + d * std::min(reach, 1e30f);
      Vector3 qmn = vmin(o, end) - e, qmx = vmax(o, end) + e;
      int tri = -1;
      const Vector3* cs = s.cornerData();
      visitTrianglesNear(cs, s.cornerCount(), qmn, qmx,
                         [&](const Vector3& a, const Vector3& b, const Vector3& c, int index) {
                           // Triangles seen from behind are culled, as ray casts cull them.
                           Vector3 n = cross(b - a, c - a);
                           // The limit is relative to the normal's length, so triangles seen
                           // edge-on are kept whatever their size.
                           if (dot(d, n) > 1e-7f * n.magnitude()) return false;
                           float tt;
                           if (sweepSphereTriangle(o, r, d, a, b, c, tt) && tt < t) {
                             t = tt;
                             tri = index;
                           }
                           return false;  // the nearest of them all
                         });
      if (tri < 0 || t > maxDistance) return Sweep::Miss;
      const Vector3& a = cs[tri * 3];
      const Vector3& b = cs[tri * 3 + 1];
      const Vector3& c = cs[tri * 3 + 2];
      Vector3 at = o + d * t;
      out.point = closestOnTriangle(at, a, b, c);
      out.normal = unit(at - out.point);
      out.triangle = tri;
      // Weights of the contact point, which may lie on an edge or corner of the triangle.
      barycentric(out.point, a, b, c, out.u, out.v);
      break;
    }
  }
  // With a radius of 0 the centre ends on the surface itself and gives no direction, so the normal
  // faces back along the movement.
  if (out.normal.sqrMagnitude() == 0) out.normal = -d;
  out.distance = t;
  return Sweep::Hit;
}

// Unlike rayBox this accepts a ray that starts inside, since tmin begins at 0, and it gives only a
// yes or no. Starting tmax at maxDistance rejects bounds beyond the ray's end.
bool rayMeetsBounds(Vector3 o, Vector3 d, float maxDistance, Vector3 mn, Vector3 mx) {
  float tmin = 0, tmax = maxDistance;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < mn[i] || o[i] > mx[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (mn[i] - o[i]) * inv, t2 = (mx[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  return true;
}

}  // namespace platform::geom
