#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/shapeDifference.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

using namespace field;
using platform::Vector2;

namespace {

const Path unitSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

Path circleAt(float x, float y, float radius) { return getHolePos({x, y}, {x, y}, radius, 100.0f); }

double totalArea(const std::vector<Shape>& shapes) {
  double a = 0;
  for (const auto& s : shapes) a += shapeArea(s);
  return a;
}

// The same shapes in the same order, each with the same holes in the same order.
bool sameShapes(const std::vector<Shape>& a, const std::vector<Shape>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!sameCycle(a[i].outline, b[i].outline) || a[i].holes.size() != b[i].holes.size()) return false;
    for (size_t h = 0; h < a[i].holes.size(); ++h) {
      if (!sameCycle(a[i].holes[h], b[i].holes[h])) return false;
    }
  }
  return true;
}

}  // namespace

TEST(HolePolygon, PointCountFollowsTheWholeRadius) {
  struct Case {
    float radius;
    size_t points;
  };
  for (auto c :
       std::vector<Case>{{0.12f, 16}, {0.4f, 16}, {1, 22}, {1.9f, 22}, {2, 28}, {2.9f, 28}, {3, 34}}) {
    Path p = circleAt(5, 5, c.radius);
    EXPECT_EQ(p.size(), c.points) << "radius " << c.radius;
    EXPECT_GT(signedAreaTwice(p), 0) << "radius " << c.radius << " runs counter-clockwise";
  }
}

TEST(HolePolygon, CircleStartsOnThePlusYSide) {
  Path p = circleAt(2, 3, 1);
  EXPECT_EQ(p[0].X, 200);  // cos(pi/2) in single precision is a hair below zero: truncation keeps 200
  EXPECT_EQ(p[0].Y, 400);
  for (const auto& pt : p) {
    double d = std::hypot(pt.X - 200.0, pt.Y - 300.0);
    EXPECT_NEAR(d, 100, 1.5);
  }
}

TEST(HolePolygon, CapsuleAlongASegment) {
  // As a path cut from (0, 1, 0) to (4, 1, 0) with radius 1 asks for it: end point first.
  Path p = getHolePos({0, 0}, {4, 0}, 1, 100);
  ASSERT_EQ(p.size(), 22u);
  EXPECT_GT(signedAreaTwice(p), 0);
  OutlineBox b = boundsOf(p);
  EXPECT_GE(b.minX, -100);
  EXPECT_LT(b.minX, -95);
  EXPECT_LE(b.maxX, 500);
  EXPECT_GT(b.maxX, 495);
  EXPECT_GE(b.minY, -100);
  EXPECT_LE(b.maxY, 100);
  EXPECT_GT(b.maxY - b.minY, 198);  // two units wide
  // The first half circle goes round the start point (4, 0), away from the end point.
  for (int i = 0; i < 11; ++i) EXPECT_GE(p[i].X, 399);
  for (int i = 11; i < 22; ++i) EXPECT_LE(p[i].X, 1);
}

TEST(HolePolygon, BadRadiiGiveSafePolygons) {
  EXPECT_TRUE(circleAt(0, 0, -3).empty());
  EXPECT_TRUE(circleAt(0, 0, -1e30f).empty());
  // Between -3 and 0 the rule still gives points: a circle of the radius's size.
  EXPECT_EQ(circleAt(0, 0, -1.5f).size(), 10u);
  EXPECT_EQ(circleAt(0, 0, std::numeric_limits<float>::quiet_NaN()).size(), 16u);
  EXPECT_EQ(circleAt(0, 0, 1e9f).size(), 2u * maxHoleHalfPoints);
  for (float r : {std::numeric_limits<float>::infinity(), 1e30f}) {
    Path p = circleAt(0, 0, r);
    for (const auto& pt : p) EXPECT_LE(std::llabs(pt.X), ClipperLib::hiRange);
    ShapeCutter cutter;
    EXPECT_NO_THROW(cutter.subtract(Shape{unitSquare, {}}, p));
  }
}

TEST(Outline, DoubledAreaIsExactOverTheClippersRange) {
  const ClipperLib::cInt far = ClipperLib::cInt{1} << 40, edge = ClipperLib::hiRange;
  struct Case {
    const char* name;
    Path loop;
    double doubledArea;
  };
  const Case cases[] = {
      // Products of 2^80 lose their last units in a long double; the area is a few units.
      {"a small triangle 2^40 units out", {{far, far}, {far + 5, far + 1}, {far + 2, far + 5}}, 23},
      {"the same, clockwise", {{far, far}, {far + 2, far + 5}, {far + 5, far + 1}}, -23},
      {"a unit square at the far corner",
       {{edge - 1, edge - 1}, {edge, edge - 1}, {edge, edge}, {edge - 1, edge}},
       2},
      // (2 hiRange)^2 twice over, just below 2^127: the running sum passes the 128-bit range.
      {"the clipper's whole range",
       {{-edge, -edge}, {edge, -edge}, {edge, edge}, {-edge, edge}},
       std::ldexp(1.0, 127)},
  };
  for (const Case& c : cases) EXPECT_EQ(signedAreaTwice(c.loop), c.doubledArea) << c.name;
}

TEST(BoxPolygon, CornersCounterClockwise) {
  struct Case {
    Vector2 pos, size;
    float angle;
    Path expected;
  };
  const std::vector<Case> cases = {
      {{1, 1}, {2, 1}, 0, {{200, 150}, {0, 150}, {0, 50}, {200, 50}}},
      // A quarter turn swaps the sides; truncation pulls the float corners toward zero.
      {{0, 0}, {2, 1}, 90, {{-50, 100}, {-50, -100}, {50, -100}, {50, 100}}},
  };
  for (const auto& c : cases) {
    Path p = getBoxPos(c.pos, c.size, c.angle, 100);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_GT(signedAreaTwice(p), 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(p[i].X, c.expected[i].X, 1) << "angle " << c.angle << " corner " << i;
      EXPECT_NEAR(p[i].Y, c.expected[i].Y, 1) << "angle " << c.angle << " corner " << i;
    }
  }
}

TEST(Difference, CirclesAgainstASquareChunk) {
  struct Case {
    const char* name;
    Path cut;
    size_t paths;   // of the plain difference, in the library's order
    size_t shapes;  // after holes go with their outline
    size_t holes;   // of the first shape
  };
  const std::vector<Case> cases = {
      {"covering circle leaves nothing", circleAt(0.5f, 0.5f, 1), 0, 0, 0},
      {"circle across the square splits it", circleAt(0.5f, 0.5f, 0.52f), 4, 4, 0},
      {"bite from one side", circleAt(0, 0.5f, 0.3f), 1, 1, 0},
      {"circle across the middle, wider than the square", getHolePos({-1, 0.5f}, {2, 0.5f}, 0.2f, 100), 2, 2,
       0},
      {"circle wholly inside", circleAt(0.5f, 0.5f, 0.2f), 2, 1, 1},
  };
  ShapeCutter cutter;
  for (const auto& c : cases) {
    Paths plain = differencePaths(unitSquare, c.cut);
    EXPECT_EQ(plain.size(), c.paths) << c.name;
    std::vector<Shape> straight = subtractStraight(Shape{unitSquare, {}}, c.cut);
    ASSERT_EQ(straight.size(), c.shapes) << c.name;
    ShapeCutter::Result fast = cutter.subtract(Shape{unitSquare, {}}, c.cut);
    EXPECT_TRUE(fast.changed) << c.name;
    EXPECT_TRUE(sameShapes(fast.shapes, straight)) << c.name;
    if (c.shapes) {
      EXPECT_EQ(fast.shapes[0].holes.size(), c.holes) << c.name;
    }
    for (const auto& s : fast.shapes) {
      EXPECT_GT(signedAreaTwice(s.outline), 0) << c.name << ": outlines run counter-clockwise";
      for (const auto& h : s.holes) EXPECT_LT(signedAreaTwice(h), 0) << c.name << ": holes clockwise";
    }
  }
}

TEST(Difference, TheInnerCircleIsAHoleNotASecondChunk) {
  Path hole = circleAt(0.5f, 0.5f, 0.2f);
  Paths plain = differencePaths(unitSquare, hole);
  ASSERT_EQ(plain.size(), 2u);
  // The library gives the outline and the circle (clockwise) as two paths...
  int clockwise = 0;
  for (const auto& p : plain) clockwise += signedAreaTwice(p) < 0;
  EXPECT_EQ(clockwise, 1);
  // ...and the hole goes with the outline that holds it.
  std::vector<Shape> shapes = groupShapes(plain);
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_EQ(shapes[0].holes.size(), 1u);
  EXPECT_NEAR(shapeArea(shapes[0]), 10000 - std::fabs(signedAreaTwice(hole)) / 2, 1e-9);
}

TEST(Difference, LaterCutsWorkOnOutlineAndHolesTogether) {
  Shape holed = subtractStraight(Shape{unitSquare, {}}, circleAt(0.5f, 0.5f, 0.2f))[0];
  struct Case {
    const char* name;
    Path cut;
    size_t shapes;
    std::vector<size_t> holes;  // per shape
  };
  const std::vector<Case> cases = {
      {"a second overlapping circle widens the hole", circleAt(0.6f, 0.5f, 0.2f), 1, {1}},
      {"a second apart circle adds a hole", circleAt(0.15f, 0.15f, 0.1f), 1, {2}},
      {"a bite that reaches the hole opens it to the edge",
       getHolePos({0.5f, 0.5f}, {0.5f, -0.2f}, 0.1f, 100),
       1,
       {0}},
      {"a cut beside the hole keeps it", circleAt(1, 1, 0.2f), 1, {1}},
      {"a band through the hole splits the chunk in two without holes",
       getHolePos({-1, 0.5f}, {2, 0.5f}, 0.25f, 100),
       2,
       {0, 0}},
      {"a band below the hole: the hole goes with the upper piece",
       getHolePos({-1, 0.15f}, {2, 0.15f}, 0.05f, 100),
       2,
       {}},
  };
  ShapeCutter cutter;
  for (const auto& c : cases) {
    std::vector<Shape> straight = subtractStraight(holed, c.cut);
    ShapeCutter::Result fast = cutter.subtract(holed, c.cut);
    ASSERT_TRUE(fast.changed) << c.name;
    ASSERT_EQ(straight.size(), c.shapes) << c.name;
    EXPECT_TRUE(sameShapes(fast.shapes, straight)) << c.name;
    EXPECT_LT(totalArea(straight), shapeArea(holed)) << c.name;
    if (!c.holes.empty()) {
      for (size_t i = 0; i < c.shapes; ++i) {
        EXPECT_EQ(straight[i].holes.size(), c.holes[i]) << c.name;
        EXPECT_EQ(fast.shapes[i].holes.size(), c.holes[i]) << c.name;
      }
    } else {
      // Whichever order: the piece that holds the hole is the one above the band.
      for (const auto* list : {&straight, &fast.shapes}) {
        for (const auto& s : *list) {
          bool upper = boundsOf(s.outline).minY > 15;
          EXPECT_EQ(s.holes.size(), upper ? 1u : 0u) << c.name;
        }
      }
    }
  }
}

TEST(Difference, CutsThatMissLeaveTheShapeUnchanged) {
  ShapeCutter cutter;
  struct Case {
    const char* name;
    Path cut;
  };
  const std::vector<Case> cases = {
      {"far away", circleAt(5, 5, 0.3f)},
      {"box overlaps but the circle misses the corner", circleAt(1.2f, 1.2f, 0.25f)},
      {"touches the edge from outside", getBoxPos({1.5f, 0.5f}, {1, 1}, 0, 100)},
      {"too few points", Path{{10, 10}, {90, 90}}},
  };
  for (const auto& c : cases) {
    ShapeCutter::Result r = cutter.subtract(Shape{unitSquare, {}}, c.cut);
    EXPECT_FALSE(r.changed) << c.name;
    std::vector<Shape> straight = subtractStraight(Shape{unitSquare, {}}, c.cut);
    ASSERT_EQ(straight.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(shapeArea(straight[0]), 10000) << c.name;
  }
}

TEST(Difference, GrazingSessionAgreesWithThePlainPath) {
  // A grazing session on a 3 x 3 block of chunks, every cut applied to every piece, the pieces of a
  // cut joining the field. Cut by cut, the cutter must give exactly the plain path's shapes, in its
  // order, for the same input; and a field kept by the cutter must hold the same grass as one kept
  // by the plain path.
  std::vector<Shape> plainField, field;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      plainField.push_back({cellOutline(c, r, 1, 1), {}});
      field.push_back(plainField.back());
    }
  }
  ShapeCutter cutter;
  platform::Rng rng(2024);
  Vector2 pos{0.2f, 0.3f};
  size_t mostHoles = 0, comparedCuts = 0, secondPasses = 0;
  for (int step = 0; step < 400; ++step) {
    float radius = step % 3 == 0 ? rng.range(0.05f, 0.3f) : 0.12f;
    pos = pos + Vector2{rng.range(-0.15f, 0.15f), rng.range(-0.15f, 0.15f)};
    pos = {std::fmin(std::fmax(pos.x, 0.0f), 3.0f), std::fmin(std::fmax(pos.y, 0.0f), 3.0f)};
    Path cut = circleAt(pos.x, pos.y, radius);
    // Now and then a small bite somewhere else, which mostly lands inside a piece as a hole, or a
    // thin stroke between two random points, which pinches pieces against their own edges.
    if (step % 7 == 0) cut = circleAt(rng.range(0.0f, 3.0f), rng.range(0.0f, 3.0f), 0.04f);
    if (step % 5 == 0) {
      cut = getHolePos({rng.range(0.0f, 3.0f), rng.range(0.0f, 3.0f)},
                       {rng.range(0.0f, 3.0f), rng.range(0.0f, 3.0f)}, 0.03f, 100);
    }
    std::vector<Shape> next;
    for (const Shape& s : field) {
      ShapeCutter::Result res = cutter.subtract(s, cut);
      if (!res.changed) {
        next.push_back(s);
        continue;
      }
      std::vector<Shape> plain = subtractStraight(s, cut);
      ASSERT_TRUE(sameShapes(res.shapes, plain)) << "step " << step;
      ++comparedCuts;
      secondPasses += plain.size() > 1 || (plain.size() == 1 && !plain[0].holes.empty());
      next.insert(next.end(), res.shapes.begin(), res.shapes.end());
      for (const auto& out : res.shapes) mostHoles = std::max(mostHoles, out.holes.size());
    }
    field = std::move(next);
    next.clear();
    for (const Shape& s : plainField) {
      auto res = subtractStraight(s, cut);
      next.insert(next.end(), res.begin(), res.end());
    }
    plainField = std::move(next);
    ASSERT_EQ(totalArea(field), totalArea(plainField)) << "step " << step;
  }
  EXPECT_LT(totalArea(field), 9 * 10000.0 * 0.8);
  EXPECT_GT(comparedCuts, 300u);
  EXPECT_GT(secondPasses, 20u);
  EXPECT_GT(mostHoles, 1u) << "the session should cut holes inside pieces";
}

TEST(Difference, ACornerMovedByRoundingIsAChangeEvenAtEqualArea) {
  // From a grazing session: the circle takes the corner (2085, 2900) and the rounded result puts
  // (2086, 2900), (2085, 2899) in its place, which encloses exactly the same area.
  const Path piece = {{2000, 2800}, {2100, 2800}, {2100, 2900}, {2085, 2900}, {2086, 2897}, {2085, 2892},
                      {2083, 2890}, {2084, 2887}, {2083, 2883}, {2080, 2879}, {2077, 2876}, {2072, 2875},
                      {2067, 2876}, {2064, 2879}, {2061, 2883}, {2060, 2887}, {2061, 2892}, {2063, 2894},
                      {2062, 2897}, {2063, 2900}, {2000, 2900}};
  const Path circle = {{2077, 2918}, {2072, 2918}, {2068, 2915}, {2066, 2911}, {2065, 2906}, {2066, 2902},
                       {2068, 2898}, {2072, 2895}, {2077, 2894}, {2081, 2895}, {2085, 2898}, {2088, 2902},
                       {2089, 2906}, {2088, 2911}, {2085, 2915}, {2081, 2918}};
  std::vector<Shape> straight = subtractStraight(Shape{piece, {}}, circle);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_EQ(straight[0].outline.size(), piece.size() + 1);
  EXPECT_EQ(shapeArea(straight[0]), shapeArea(Shape{piece, {}}));
  ShapeCutter cutter;
  ShapeCutter::Result fast = cutter.subtract(Shape{piece, {}}, circle);
  EXPECT_TRUE(fast.changed);
  EXPECT_TRUE(sameShapes(fast.shapes, straight));
}

TEST(Difference, PiecesComeLargestFirstEachFromItsLowestLeftmostPoint) {
  // A band across a 2 x 1 chunk, left of its middle: the larger right piece comes first.
  const Path chunk = cellOutline(0, 0, 2, 1);
  const Path band = getBoxPos({0.6f, 0.5f}, {0.2f, 3}, 0, 100);
  for (const auto& shapes :
       {subtractStraight(Shape{chunk, {}}, band), ShapeCutter().subtract(Shape{chunk, {}}, band).shapes}) {
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_GT(shapeArea(shapes[0]), shapeArea(shapes[1]));
    EXPECT_EQ(shapes[0].outline[0], (IntPoint{70, 0}));
    EXPECT_EQ(shapes[1].outline[0], (IntPoint{0, 0}));
  }
  // Equal pieces: the lower, then leftmost one first.
  const Path middle = getBoxPos({1, 0.5f}, {0.2f, 3}, 0, 100);
  std::vector<Shape> equal = subtractStraight(Shape{chunk, {}}, middle);
  ASSERT_EQ(equal.size(), 2u);
  ASSERT_EQ(shapeArea(equal[0]), shapeArea(equal[1]));
  EXPECT_EQ(equal[0].outline[0], (IntPoint{0, 0}));
  // Holes follow the same rule for their start and their order.
  Path hole = circleAt(0.5f, 0.5f, 0.2f);
  std::vector<Shape> holed = subtractStraight(Shape{unitSquare, {}}, hole);
  ASSERT_EQ(holed.size(), 1u);
  ASSERT_EQ(holed[0].holes.size(), 1u);
  const Path& h = holed[0].holes[0];
  for (const IntPoint& p : h) EXPECT_TRUE(p.Y > h[0].Y || (p.Y == h[0].Y && p.X >= h[0].X));
}

TEST(Difference, CutsThatMissGiveThePlainPathsShapeToo) {
  // Misses are most cuts in play (the sphere query finds chunks the circle does not reach). The
  // library does not give back every outline it made untouched, so a plain path that ran a miss
  // through it again would now and then move an outline by a unit, and the two fields would drift.
  // Seeded sessions on a chunk, with cuts around and beyond it: for every piece and every cut, the
  // cutter's result (the piece itself when unchanged) is exactly the plain path's.
  int compared = 0, misses = 0, disagree = 0;
  for (int run = 0; run < 300; ++run) {
    platform::Rng rng(500 + run);
    std::vector<Shape> pieces{{cellOutline(0, 0, 1, 1), {}}};
    ShapeCutter cutter;
    for (int step = 0; step < 30; ++step) {
      Vector2 c{rng.range(-0.3f, 1.3f), rng.range(-0.3f, 1.3f)};
      Path cut = circleAt(c.x, c.y, rng.range(0.03f, 0.3f));
      std::vector<Shape> next;
      for (const Shape& piece : pieces) {
        ShapeCutter::Result res = cutter.subtract(piece, cut);
        std::vector<Shape> lean = res.changed ? res.shapes : std::vector<Shape>{piece};
        std::vector<Shape> plain = subtractStraight(piece, cut);
        ++compared;
        misses += !res.changed;
        if (!sameShapes(lean, plain) && disagree++ < 3)
          ADD_FAILURE() << "run " << run << " step " << step << (res.changed ? "" : " (a miss)") << ": areas "
                        << totalArea(lean) << " and " << totalArea(plain);
        next.insert(next.end(), lean.begin(), lean.end());
      }
      pieces = std::move(next);
    }
  }
  EXPECT_EQ(disagree, 0) << "of " << compared << " cuts";
  EXPECT_GT(misses, compared / 2);
}

namespace {

Path square(ClipperLib::cInt x, ClipperLib::cInt y, ClipperLib::cInt side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// A star-shaped loop around (cx, cy): simple, counter-clockwise, or clockwise when `hole`.
Path star(platform::Rng& rng, double cx, double cy, double radius, int points, bool hole) {
  Path p;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * 3.14159265358979 * i / points;
    const double r = radius * rng.range(0.6f, 1.0f);
    p.push_back({static_cast<ClipperLib::cInt>(std::lround(cx + r * std::cos(a))),
                 static_cast<ClipperLib::cInt>(std::lround(cy + r * std::sin(a)))});
  }
  if (hole) std::reverse(p.begin(), p.end());
  return p;
}

}  // namespace

TEST(Difference, TheSweepContactTestVouchesOnlyForPathsTheSimplificationLeavesAlone) {
  ContactChecks checks;
  struct Case {
    const char* name;
    Paths paths;
    bool contact;
  };
  const Case cases[] = {
      {"two squares apart", {square(0, 0, 100), square(150, 20, 60)}, false},
      {"a square with a hole well inside",
       {square(0, 0, 100), {{30, 30}, {30, 70}, {70, 70}, {70, 30}}},
       false},
      {"two squares sharing a corner", {square(0, 0, 100), square(100, 100, 50)}, true},
      {"a corner on the other square's bottom edge",
       {square(0, 0, 100), {{40, 100}, {60, 130}, {20, 130}}},
       true},
      {"a corner just under a sloping edge, which the sweep's rounding reaches",
       {{{0, 0}, {106, 4}, {106, 40}, {0, 40}}, {{36, -10}, {46, -10}, {41, 1}}},
       true},
      {"the same corner a unit lower",
       {{{0, 0}, {106, 4}, {106, 40}, {0, 40}}, {{36, -11}, {46, -11}, {41, 0}}},
       false},
      {"overlapping squares", {square(0, 0, 100), square(50, 50, 100)}, true},
      {"a square inside another, both grass", {square(0, 0, 100), square(30, 30, 40)}, true},
      {"a collinear point the sweep would drop", {{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}}, true},
      {"a path of two points", {{{0, 0}, {10, 10}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checks.sweepSeesContact(c.paths), c.contact);
    if (!c.contact) {
      Paths simplified = c.paths;
      ClipperLib::SimplifyPolygons(simplified, ClipperLib::pftPositive);
      EXPECT_TRUE(sameCycles(simplified, c.paths)) << "no contact, and yet simplified";
    }
  }

  // Loops jostled close together, touching, crossing or a rounding apart. Whenever the test sees no
  // contact, the library's simplification must give the loops back unchanged; it should see
  // contacts often and vouch often.
  platform::Rng rng(16);
  int vouched = 0, contacts = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    Paths paths;
    const int loops = 1 + trial % 3;
    for (int l = 0; l < loops; ++l) {
      const double cx = rng.range(0.0f, 30.0f) + 40.0 * l, cy = rng.range(0.0f, 30.0f);
      paths.push_back(star(rng, cx, cy, rng.range(8.0f, 30.0f), 5 + trial % 13, false));
      if (trial % 4 == 0) paths.push_back(star(rng, cx, cy, rng.range(2.0f, 6.0f), 5, true));
    }
    if (checks.sweepSeesContact(paths)) {
      ++contacts;
      continue;
    }
    ++vouched;
    Paths simplified = paths;
    ClipperLib::SimplifyPolygons(simplified, ClipperLib::pftPositive);
    ASSERT_TRUE(sameCycles(simplified, paths)) << "trial " << trial;
  }
  EXPECT_GT(vouched, 300);
  EXPECT_GT(contacts, 300);
}
