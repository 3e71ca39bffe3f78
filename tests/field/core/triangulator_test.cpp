#include "field/core/triangulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/shapeDifference.h"
#include "platform/core/random.h"

using namespace field;
using platform::Vector2;

namespace {

// Twice the signed area of a triangle in the outline plane (x right, y up).
double triArea2(Vector2 a, Vector2 b, Vector2 c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// A star-shaped simple polygon around the origin with seeded radii, counter-clockwise.
std::vector<Vector2> star(platform::Rng& rng, int n) {
  std::vector<Vector2> pts;
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
    float r = rng.range(0.3f, 2.0f);
    // On the 0.01 grid the outlines live on.
    pts.push_back({std::round(r * std::cos(a) * 100) / 100, std::round(r * std::sin(a) * 100) / 100});
  }
  return pts;
}

Path toPath(const std::vector<Vector2>& pts) {
  Path p;
  for (auto v : pts) p.push_back({std::llround(v.x * 100), std::llround(v.y * 100)});
  return p;
}

}  // namespace

TEST(Triangulator, SquaresInBothDirections) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
    std::vector<int> indices;
    float area;
  };
  const std::vector<Case> cases = {
      {"counter-clockwise unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 2, 1, 1, 0, 3}, 1.0f},
      {"clockwise unit square", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 2, 3, 0}, -1.0f},
  };
  for (const auto& c : cases) {
    Triangulation t = triangulate(c.points);
    EXPECT_EQ(t.indices, c.indices) << c.name;
    EXPECT_FLOAT_EQ(t.area, c.area) << c.name;
    EXPECT_TRUE(t.complete) << c.name;
  }
}

TEST(Triangulator, TooFewOrDegeneratePointsGiveNoTriangles) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
  };
  const std::vector<Case> cases = {
      {"no points", {}},
      {"one point", {{1, 1}}},
      {"two points", {{0, 0}, {2, 3}}},
      {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const auto& c : cases) {
    Triangulation t = triangulate(c.points);
    EXPECT_TRUE(t.indices.empty()) << c.name;
    EXPECT_EQ(t.area, 0.0f) << c.name;
  }
}

TEST(Triangulator, DegenerateOutlineStopsWithTheUnreversedPartialResult) {
  // A figure eight that touches itself at (1, 1): the touching point blocks the last ears. The two
  // triangles found come back in the order found, counter-clockwise.
  std::vector<Vector2> eight = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}};
  Triangulation t = triangulate(eight);
  EXPECT_FALSE(t.complete);
  EXPECT_EQ(t.indices, (std::vector<int>{7, 0, 1, 3, 4, 5}));
  EXPECT_FLOAT_EQ(t.area, 2.0f);
  for (size_t i = 0; i < t.indices.size(); i += 3) {
    EXPECT_GT(triArea2(eight[t.indices[i]], eight[t.indices[i + 1]], eight[t.indices[i + 2]]), 0);
  }
}

TEST(Triangulator, SimpleOutlinesFillCompletelyWithClockwiseTriangles) {
  platform::Rng rng(7);
  Triangulator tri;  // reused, as the cutter does
  for (int k = 0; k < 200; ++k) {
    int n = 3 + k % 40;
    std::vector<Vector2> pts = star(rng, n);
    if (k % 2) std::reverse(pts.begin(), pts.end());
    Triangulation t = tri.triangulate(pts);
    ASSERT_TRUE(t.complete) << "case " << k;
    ASSERT_EQ(t.indices.size(), static_cast<size_t>(3 * (n - 2))) << "case " << k;
    double covered = 0;
    for (size_t i = 0; i < t.indices.size(); i += 3) {
      for (int j = 0; j < 3; ++j) ASSERT_TRUE(t.indices[i + j] >= 0 && t.indices[i + j] < n);
      double a2 = triArea2(pts[t.indices[i]], pts[t.indices[i + 1]], pts[t.indices[i + 2]]);
      EXPECT_LE(a2, 0) << "case " << k << " triangle " << i / 3 << " winds counter-clockwise";
      covered += -a2 / 2;
    }
    EXPECT_NEAR(covered, std::fabs(t.area), 1e-3) << "case " << k;
    EXPECT_EQ(t.area > 0, k % 2 == 0) << "case " << k;
  }
}

namespace {

// Whether point p is covered by a triangle of the list, edges included.
bool covered(const std::vector<Vector2>& v, const std::vector<int>& idx, Vector2 p) {
  for (size_t i = 0; i < idx.size(); i += 3) {
    Vector2 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
    double d1 = triArea2(a, b, p), d2 = triArea2(b, c, p), d3 = triArea2(c, a, p);
    if (triArea2(a, b, c) == 0) continue;
    if ((d1 <= 0 && d2 <= 0 && d3 <= 0) || (d1 >= 0 && d2 >= 0 && d3 >= 0)) return true;
  }
  return false;
}

std::vector<Vector2> concat(const Path& outline, const Paths& holes) {
  std::vector<Vector2> v = toWorldPoints(outline);
  for (const auto& h : holes) {
    auto w = toWorldPoints(h);
    v.insert(v.end(), w.begin(), w.end());
  }
  return v;
}

Path circle(double cx, double cy, double r, int n, bool clockwise) {
  Path p;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n * (clockwise ? -1 : 1);
    p.push_back({std::llround(cx + r * std::cos(a)), std::llround(cy + r * std::sin(a))});
  }
  return p;
}

}  // namespace

TEST(TriangulatorWithHoles, FillsAroundHolesAndLeavesThemOpen) {
  struct Case {
    const char* name;
    Path outline;
    Paths holes;
    std::vector<Vector2> open;    // points inside holes: no triangle may cover them
    std::vector<Vector2> filled;  // points of the grass: some triangle must cover them
  };
  const Path square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const Path big = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
  const std::vector<Case> cases = {
      {"square with a round hole",
       square,
       {circle(50, 50, 20, 16, true)},
       {{0.5f, 0.5f}, {0.4f, 0.55f}},
       {{0.1f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.95f}}},
      {"hole given counter-clockwise is still a hole",
       square,
       {circle(50, 50, 20, 16, false)},
       {{0.5f, 0.5f}},
       {{0.05f, 0.5f}}},
      {"three holes, one beside another on the same row",
       big,
       {circle(100, 150, 40, 12, true),
        circle(200, 150, 40, 12, true),
        circle(300, 150, 40, 12, true),
        {{150, 20}, {150, 60}, {250, 60}, {250, 20}}},
       {{1, 1.5f}, {2, 1.5f}, {3, 1.5f}, {2, 0.4f}},
       {{0.3f, 1.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}, {3.7f, 1.5f}, {2, 0.1f}, {2, 2.8f}}},
      {"narrow hole near an edge",
       square,
       {{{10, 10}, {10, 90}, {20, 90}, {20, 10}}},
       {{0.15f, 0.5f}},
       {{0.05f, 0.5f}, {0.5f, 0.5f}}},
  };
  for (const auto& c : cases) {
    Triangulation t = triangulateWithHoles(c.outline, c.holes);
    std::vector<Vector2> v = concat(c.outline, c.holes);
    EXPECT_TRUE(t.complete) << c.name;
    double filledArea = 0;
    for (size_t i = 0; i < t.indices.size(); i += 3) {
      for (int j = 0; j < 3; ++j) ASSERT_TRUE(t.indices[i + j] >= 0 && t.indices[i + j] < (int)v.size());
      double a2 = triArea2(v[t.indices[i]], v[t.indices[i + 1]], v[t.indices[i + 2]]);
      EXPECT_LT(a2, 0) << c.name << ": triangles wind clockwise";
      filledArea += -a2 / 2;
    }
    EXPECT_NEAR(filledArea, t.area, 1e-4) << c.name;
    for (Vector2 p : c.open) EXPECT_FALSE(covered(v, t.indices, p)) << c.name << " covers " << p;
    for (Vector2 p : c.filled) EXPECT_TRUE(covered(v, t.indices, p)) << c.name << " misses " << p;
  }
}

TEST(TriangulatorWithHoles, AreaIsTheOutlineLessItsHoles) {
  Path square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  Path hole = {{20, 20}, {20, 60}, {60, 60}, {60, 20}};  // 0.4 x 0.4, clockwise
  EXPECT_NEAR(triangulateWithHoles(square, {hole}).area, 1.0f - 0.16f, 1e-6);
  // Degenerate holes are ignored rather than trusted.
  Triangulation t = triangulateWithHoles(square, {{{10, 10}, {20, 20}}, {{30, 30}, {40, 40}, {50, 50}}});
  EXPECT_NEAR(t.area, 1.0f, 1e-6);
  EXPECT_EQ(t.indices.size(), 6u);
}

TEST(TriangulatorWithHoles, ManyRandomHolesKeepTheAreaExact) {
  platform::Rng rng(11);
  for (int k = 0; k < 60; ++k) {
    Path outline = toPath(star(rng, 24));
    for (auto& p : outline) p = {p.X * 4, p.Y * 4};  // radii 1.2 to 8 units
    Paths holes;
    // Small holes on a ring well inside the smallest radius, apart from each other.
    int count = 1 + k % 5;
    for (int h = 0; h < count; ++h) {
      double a = 2 * M_PI * h / count + 0.3 * k;
      holes.push_back(circle(60 * std::cos(a), 60 * std::sin(a), 12 + k % 7, 8 + (k + h) % 9, true));
    }
    Triangulation t = triangulateWithHoles(outline, holes);
    std::vector<Vector2> v = concat(outline, holes);
    ASSERT_TRUE(t.complete) << "case " << k;
    double filled = 0;
    for (size_t i = 0; i < t.indices.size(); i += 3) {
      filled += -triArea2(v[t.indices[i]], v[t.indices[i + 1]], v[t.indices[i + 2]]) / 2;
    }
    EXPECT_NEAR(filled, t.area, 1e-3 * std::fabs(t.area)) << "case " << k;
    for (const auto& h : holes) {
      double cx = 0, cy = 0;
      for (auto p : h) cx += p.X, cy += p.Y;
      Vector2 c{static_cast<float>(cx / h.size() / 100), static_cast<float>(cy / h.size() / 100)};
      EXPECT_FALSE(covered(v, t.indices, c)) << "case " << k;
    }
  }
}

namespace {

using i128 = __int128;

// Twice the signed area of a triangle of outline points, exactly.
i128 orient2(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return static_cast<i128>(b.X - a.X) * (c.Y - a.Y) - static_cast<i128>(b.Y - a.Y) * (c.X - a.X);
}
i128 loopArea2(const Path& p) {
  i128 a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    a += static_cast<i128>(p[j].X) * p[i].Y - static_cast<i128>(p[i].X) * p[j].Y;
  return a < 0 ? -a : a;
}
bool insideLoop(const Path& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    double xi = p[i].X, yi = p[i].Y, xj = p[j].X, yj = p[j].Y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// What is wrong with the triangles of a shape with holes, or "" when they fill exactly the outline
// less its holes: complete, every triangle clockwise as the hole-free outlines are, the areas adding
// up to the grass to the last unit, and no sample point covered twice or left bare.
std::string fillFault(const Shape& shape) {
  Triangulation t = triangulateWithHoles(shape.outline, shape.holes);
  if (!t.complete) return "incomplete";
  Path v = shape.outline;
  for (const Path& h : shape.holes) v.insert(v.end(), h.begin(), h.end());
  i128 filled = 0;
  for (size_t i = 0; i < t.indices.size(); i += 3) {
    i128 a = orient2(v[t.indices[i]], v[t.indices[i + 1]], v[t.indices[i + 2]]);
    if (a >= 0) return "a triangle not clockwise";
    filled -= a;
  }
  i128 grass = loopArea2(shape.outline);
  for (const Path& h : shape.holes) grass -= loopArea2(h);
  if (filled != grass)
    return "triangles cover " + std::to_string(static_cast<double>(filled) / 2) + " units, the grass is " +
           std::to_string(static_cast<double>(grass) / 2);
  OutlineBox box = boundsOf(shape.outline);
  // Off the integer grid, so that no sample lies on an edge between outline points.
  for (double x = box.minX + 0.371; x < box.maxX; x += 5.17)
    for (double y = box.minY + 0.529; y < box.maxY; y += 5.13) {
      bool grassy = insideLoop(shape.outline, x, y);
      for (const Path& h : shape.holes) grassy = grassy && !insideLoop(h, x, y);
      int cover = 0;
      bool onEdge = false;
      for (size_t i = 0; i < t.indices.size(); i += 3) {
        const IntPoint &a = v[t.indices[i]], &b = v[t.indices[i + 1]], &c = v[t.indices[i + 2]];
        auto side = [&](const IntPoint& p, const IntPoint& q) {
          return (static_cast<double>(q.X) - p.X) * (y - p.Y) - (static_cast<double>(q.Y) - p.Y) * (x - p.X);
        };
        const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
        constexpr double kOn = 1e-6;
        if (s1 < kOn && s2 < kOn && s3 < kOn && (s1 > -kOn || s2 > -kOn || s3 > -kOn)) onEdge = true;
        cover += s1 < 0 && s2 < 0 && s3 < 0;
      }
      // A sample that happens to lie on a triangle's edge says nothing.
      if (!onEdge && cover != (grassy ? 1 : 0))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") covered " + std::to_string(cover) +
               " times";
    }
  return "";
}

}  // namespace

TEST(TriangulatorWithHoles, EveryHoledPieceOfSeededGrazingFillsExactlyItsGrass) {
  // Holes that touch the outline or each other at a point come out of the clipper whenever a cut
  // circle's corner lands on a chunk edge or two cuts meet; the joined ring then passes that point
  // twice, and a bridge anywhere else leaves it crossing itself there.
  {
    SCOPED_TRACE("a 2 x 1 chunk, a hole at (1.5, 0.5), then a cut at (0.7, 0.5) that meets it on the edge");
    ShapeCutter cutter;
    Shape chunk{cellOutline(0, 0, 2, 1), {}};
    chunk = cutter.subtract(chunk, getHolePos({1.5f, 0.5f}, {1.5f, 0.5f}, 0.2f, 100)).shapes.at(0);
    ASSERT_EQ(chunk.holes.size(), 1u);
    auto res = cutter.subtract(chunk, getHolePos({0.7f, 0.5f}, {0.7f, 0.5f}, 0.6f, 100));
    ASSERT_TRUE(res.changed);
    for (const Shape& piece : res.shapes) {
      if (!piece.holes.empty()) {
        EXPECT_EQ(fillFault(piece), "");
      }
    }
  }
  // Seeded runs: a chunk of one or two cells, grazed by cuts of every reach, some of them with
  // their centre on an edge or a corner.
  int holed = 0, faults = 0;
  for (int run = 0; run < 400; ++run) {
    platform::Rng rng(1000 + run);
    const int width = 1 + run % 2;
    std::vector<Shape> pieces{{cellOutline(0, 0, static_cast<float>(width), 1), {}}};
    ShapeCutter cutter;
    for (int step = 0; step < 20; ++step) {
      Vector2 c{rng.range(0.0f, static_cast<float>(width)), rng.range(0.0f, 1.0f)};
      if (step % 4 == 3) c.y = std::round(c.y);  // on a long edge
      if (step % 7 == 6) c.x = std::round(c.x);
      Path cut = getHolePos(c, c, rng.range(0.04f, 0.45f), 100);
      std::vector<Shape> next;
      for (const Shape& piece : pieces) {
        ShapeCutter::Result res = cutter.subtract(piece, cut);
        if (!res.changed) {
          next.push_back(piece);
          continue;
        }
        for (const Shape& out : res.shapes) {
          if (!out.holes.empty()) {
            ++holed;
            std::string fault = fillFault(out);
            if (!fault.empty() && faults++ < 5)
              ADD_FAILURE() << "run " << run << " step " << step << ": " << fault;
          }
          next.push_back(out);
        }
      }
      pieces = std::move(next);
    }
  }
  EXPECT_EQ(faults, 0) << "of " << holed << " pieces with holes";
  EXPECT_GT(holed, 1000) << "the runs should make plenty of pieces with holes";
}
