// The cuts the cutter settles without the clipper must be settled as the clipper would: a cut
// clear of the shape that holds no grass gives back the shape's own loops, one that holds all of
// the grass gives nothing. Each case is checked against the clipper's own difference.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "field/core/contactChecks.h"
#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/shapeDifference.h"
#include "platform/core/random.h"

using namespace field;
using platform::Vector2;

namespace {

const Path unitSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

Path circleAt(float x, float y, float radius) { return getHolePos({x, y}, {x, y}, radius, 100.0f); }

// The clipper's difference before any simplification, as the cutter asks for it.
Paths rawDifference(const Shape& shape, const Path& cut) {
  ClipperLib::Clipper c;
  c.AddPath(shape.outline, ClipperLib::ptSubject, true);
  c.AddPaths(shape.holes, ClipperLib::ptSubject, true);
  c.AddPath(cut, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return out;
}

Paths loopsOf(const Shape& shape) {
  Paths loops{shape.outline};
  loops.insert(loops.end(), shape.holes.begin(), shape.holes.end());
  return loops;
}

// An L-shaped cut round the square's upper right corner, `gap` units off its sides.
Path aroundTheCorner(ClipperLib::cInt gap) {
  const ClipperLib::cInt g = 100 + gap;
  return {{g, 20}, {150, 20}, {150, 150}, {20, 150}, {20, g}, {g, g}};
}

const char* nameOf(CutPlace p) {
  switch (p) {
    case CutPlace::Apart:
      return "apart";
    case CutPlace::Covering:
      return "covering";
    case CutPlace::Across:
      return "across";
  }
  return "?";
}

// What the clipper says of a settled cut, or an empty text when it agrees.
std::string clipperDisagrees(const Shape& shape, const Path& cut, CutPlace place) {
  const Paths raw = rawDifference(shape, cut);
  if (place == CutPlace::Apart && !sameCycles(raw, loopsOf(shape))) return "the clipper changes the shape";
  if (place == CutPlace::Covering && !raw.empty()) return "the clipper leaves grass";
  return {};
}

}  // namespace

TEST(CutPlace, SettlesWhatTheClipperWouldAndLeavesTheRestToIt) {
  const Shape square{unitSquare, {}};
  const Shape holed = subtractStraight(square, circleAt(0.5f, 0.5f, 0.3f))[0];
  ASSERT_EQ(holed.holes.size(), 1u);
  const Shape smallHole = subtractStraight(square, circleAt(0.5f, 0.5f, 0.1f))[0];
  // From a match: the cut's corner (2305, 3497) lies a third of a unit off the edge from
  // (2296, 3499) to (2310, 3496). It does not touch the grass, yet the clipper rounds the edge
  // onto that corner and takes a sliver.
  const Shape bitten{{{2240, 3430},
                      {2250, 3430},
                      {2246, 3449},
                      {2250, 3468},
                      {2261, 3484},
                      {2277, 3495},
                      {2296, 3499},
                      {2310, 3496},
                      {2310, 3500},
                      {2240, 3500}},
                     {}};
  const Path nearCut = {{2305, 3497}, {2286, 3493}, {2269, 3482}, {2259, 3466}, {2255, 3447}, {2259, 3428},
                        {2269, 3412}, {2286, 3401}, {2305, 3397}, {2324, 3401}, {2340, 3412}, {2351, 3428},
                        {2355, 3447}, {2351, 3466}, {2340, 3482}, {2324, 3493}};
  struct Case {
    const char* name;
    Shape shape;
    Path cut;
    CutPlace place;
  };
  const Case cases[] = {
      {"far away", square, circleAt(5, 5, 0.3f), CutPlace::Apart},
      {"the boxes meet, the circle misses the corner", square, circleAt(1.2f, 1.2f, 0.25f), CutPlace::Apart},
      {"in a hole", holed, circleAt(0.5f, 0.5f, 0.1f), CutPlace::Apart},
      {"round the whole chunk", square, circleAt(0.5f, 0.5f, 1), CutPlace::Covering},
      {"round a chunk and its hole", holed, circleAt(0.5f, 0.5f, 1), CutPlace::Covering},
      {"a capsule over the chunk", square, getHolePos({-0.5f, 0.5f}, {1.5f, 0.5f}, 0.9f, 100),
       CutPlace::Covering},
      {"wholly in the grass: a hole", square, circleAt(0.5f, 0.5f, 0.2f), CutPlace::Across},
      {"round a hole, in the grass", smallHole, circleAt(0.5f, 0.5f, 0.3f), CutPlace::Across},
      {"across an edge", square, circleAt(0, 0.5f, 0.3f), CutPlace::Across},
      {"across a hole's edge", holed, circleAt(0.5f, 0.8f, 0.1f), CutPlace::Across},
      {"touching the edge from outside", square, getBoxPos({1.5f, 0.5f}, {1, 1}, 0, 100), CutPlace::Across},
      {"touching a corner from outside", square, Path{{100, 100}, {150, 100}, {150, 150}}, CutPlace::Across},
      {"round the corner, a unit off the edges", square, aroundTheCorner(1), CutPlace::Across},
      {"round the corner, two units off the edges", square, aroundTheCorner(2), CutPlace::Apart},
      {"a corner a third of a unit off an edge", bitten, nearCut, CutPlace::Across},
      {"too few points", square, Path{{10, 10}, {90, 90}}, CutPlace::Apart},
  };
  ShapeCutter cutter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CutPlace place = placeOfCut(c.shape.outline, c.shape.holes, c.cut);
    EXPECT_EQ(nameOf(place), std::string(nameOf(c.place)));
    EXPECT_EQ(clipperDisagrees(c.shape, c.cut, place), "");
    const ShapeCutter::Result r = cutter.subtract(c.shape, c.cut);
    if (place == CutPlace::Apart) {
      EXPECT_FALSE(r.changed);
    } else if (place == CutPlace::Covering) {
      EXPECT_TRUE(r.changed && r.shapes.empty());
    }
  }
  // Why a near cut is the clipper's: it does change the shape.
  EXPECT_FALSE(sameCycles(rawDifference(bitten, nearCut), loopsOf(bitten)));
  EXPECT_TRUE(cutter.subtract(bitten, nearCut).changed);
}

TEST(CutPlace, AMissOnLoopsTheLibraryWouldJoinIsTheClippers) {
  // From a seeded session: the library's simplification left a hole whose corner (45, 7) lies on
  // the outline. Its next difference joins the two, however far away the cut, so the cutter must
  // not settle the miss itself.
  const Shape touching{
      {{0, 0},    {5, 0},    {4, 1},   {3, 5},   {4, 10},  {6, 13},  {10, 16}, {18, 16}, {22, 13}, {25, 10},
       {25, 1},   {24, 0},   {42, 0},  {43, 3},  {45, 7},  {48, 11}, {47, 16}, {49, 24}, {53, 30}, {59, 34},
       {66, 36},  {67, 42},  {70, 46}, {69, 46}, {64, 47}, {58, 53}, {57, 57}, {56, 54}, {54, 50}, {50, 47},
       {45, 46},  {40, 47},  {36, 50}, {34, 54}, {33, 58}, {34, 63}, {36, 67}, {40, 70}, {45, 71}, {50, 70},
       {54, 67},  {56, 63},  {57, 58}, {58, 62}, {60, 65}, {58, 69}, {56, 75}, {58, 81}, {61, 86}, {60, 94},
       {61, 100}, {21, 100}, {20, 97}, {17, 93}, {13, 90}, {8, 89},  {3, 90},  {0, 93},  {0, 65},  {3, 67},
       {9, 68},   {16, 67},  {22, 63}, {26, 57}, {27, 50}, {26, 44}, {26, 39}, {24, 36}, {22, 35}, {19, 34},
       {17, 35},  {16, 34},  {9, 33},  {3, 34},  {0, 36}},
      {{{42, 6},
        {41, 7},
        {40, 7},
        {39, 9},
        {39, 11},
        {40, 13},
        {41, 14},
        {44, 14},
        {45, 13},
        {46, 11},
        {46, 9},
        {45, 7},
        {44, 7}}}};
  const Path cut = circleAt(0.745f, 1.015f, 0.05f);
  ASSERT_EQ(placeOfCut(touching.outline, touching.holes, cut), CutPlace::Apart);
  ContactChecks checks;
  EXPECT_FALSE(checks.clean({touching.outline, touching.holes}));
  const std::vector<Shape> plain = subtractStraight(touching, cut);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(plain[0].holes.empty()) << "the clipper joins the hole to the outline";
  ShapeCutter cutter;
  const ShapeCutter::Result r = cutter.subtract(touching, cut);
  ASSERT_TRUE(r.changed);
  ASSERT_EQ(r.shapes.size(), 1u);
  EXPECT_TRUE(sameCycle(r.shapes[0].outline, plain[0].outline));
  EXPECT_TRUE(r.shapes[0].holes.empty());
}

TEST(CutPlace, AgreesWithTheClipperOverSeededSessions) {
  // A chunk grazed down by circles of every size in and around it, the pieces kept as the cutter
  // leaves them: every cut it settles, for every piece, against the clipper's own difference.
  int apart = 0, covering = 0, across = 0, disagree = 0;
  ContactChecks checks;
  ShapeCutter cutter;
  for (int run = 0; run < 200; ++run) {
    platform::Rng rng(9000 + run);
    std::vector<Shape> pieces{{cellOutline(0, 0, 1, 1), {}}};
    for (int step = 0; step < 40 && !pieces.empty(); ++step) {
      Vector2 c{rng.range(-0.4f, 1.4f), rng.range(-0.4f, 1.4f)};
      float radius = step % 4 == 0 ? rng.range(0.3f, 0.9f) : rng.range(0.02f, 0.25f);
      if (step % 2 == 1) {
        // A circle that passes a corner of some piece within a few units, from any side: where
        // the clipper's rounding starts to reach.
        const Shape& piece = pieces[static_cast<size_t>(rng.range(0, static_cast<int>(pieces.size())))];
        const IntPoint& v =
            piece.outline[static_cast<size_t>(rng.range(0, static_cast<int>(piece.outline.size())))];
        const float heading = rng.range(0.0f, 6.2831853f), away = radius + rng.range(-0.01f, 0.03f);
        c = {static_cast<float>(v.X) / 100 + away * std::cos(heading),
             static_cast<float>(v.Y) / 100 + away * std::sin(heading)};
      }
      const Path cut = circleAt(c.x, c.y, radius);
      std::vector<Shape> next;
      for (const Shape& piece : pieces) {
        const CutPlace place = placeOfCut(piece.outline, piece.holes, cut);
        apart += place == CutPlace::Apart;
        covering += place == CutPlace::Covering;
        across += place == CutPlace::Across;
        // A miss is settled only on loops the library would leave alone.
        const bool settled = place == CutPlace::Covering ||
                             (place == CutPlace::Apart && checks.clean({piece.outline, piece.holes}));
        if (settled) {
          const std::string why = clipperDisagrees(piece, cut, place);
          if (!why.empty() && disagree++ < 3)
            ADD_FAILURE() << "run " << run << " step " << step << ", " << nameOf(place) << ": " << why;
        }
        ShapeCutter::Result r = cutter.subtract(piece, cut);
        if (!r.changed) {
          next.push_back(piece);
        } else {
          for (Shape& s : r.shapes) next.push_back(std::move(s));
        }
      }
      pieces = std::move(next);
    }
  }
  EXPECT_EQ(disagree, 0);
  EXPECT_GT(apart, 2000);
  EXPECT_GT(covering, 300);
  EXPECT_GT(across, 1000);
}
