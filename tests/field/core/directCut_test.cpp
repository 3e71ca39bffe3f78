/*
 * Checks the direct cut, which subtracts one cut polygon from a shape without the clipper, against
 * the clipper's own difference. A table of hand-made cuts pins which ones the direct path takes on
 * and which it declines, and seeded random sessions then compare the two on shapes that earlier
 * cuts have already eaten into. Both tests ask for the direct loops first, check them for
 * contacts, and only then compare them with a plain clipper run. The sessions carry the field
 * forward with the cutter's result, so each step works on the pieces left by the one before.
 */
#include "field/core/directCut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/shapeDifference.h"
#include "platform/core/random.h"

using namespace field;
using platform::Vector2;

namespace {

const Path unitSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// Both ends of the stroke are the same point, which makes it a circle. Centre and radius are in
// world units and the factor 100 turns them into outline units: (0.5, 0.5) with radius 0.2 is
// centred on (50, 50) and reaches 20 units.
Path circleAt(float x, float y, float radius) { return getHolePos({x, y}, {x, y}, radius, 100.0f); }

// The clipper's own difference, before any simplification.
Paths clipperDifference(const Path& outline, const Paths& holes, const Path& cut) {
  // Outline and holes go in together as subjects. Under the even-odd rule a point in a hole lies
  // inside two rings and so counts as empty, whichever way the rings run. The result is a flat
  // list with outer loops and holes side by side.
  ClipperLib::Clipper c;
  c.AddPath(outline, ClipperLib::ptSubject, true);
  for (const Path& h : holes) c.AddPath(h, ClipperLib::ptSubject, true);
  c.AddPath(cut, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return out;
}

std::string describe(const Paths& paths) {
  std::string s;
  for (const Path& p : paths) {
    s += "[";
    for (const IntPoint& q : p) s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
    s += "] ";
  }
  return s;
}

}  // namespace

TEST(DirectCut, WorksOutPlainCutsAsTheClipperDoesAndLeavesTheRestToIt) {
  struct Case {
    const char* name;
    Path outline;
    Path cut;
    bool direct;  // worked out without the clipper
  };
  const Path strip = {{0, 0}, {100, 0}, {100, 20}, {0, 20}};
  // The flag pins refusals as well as successes. Compare two cuts with a corner on the side x =
  // 100: from (90, 30) through (100, 40) to (110, 55) y keeps rising, so it is taken on; from (90,
  // 40) through (100, 30) to (110, 40) y falls and rises again, so it is declined.
  const Case cases[] = {
      {"a circle wholly inside makes a hole", unitSquare, circleAt(0.5f, 0.5f, 0.2f), true},
      {"a bite through the top edge, a horizontal one", unitSquare, circleAt(0.43f, 1.0f, 0.12f), true},
      {"a bite through a vertical side", unitSquare, circleAt(0.06f, 0.37f, 0.12f), true},
      {"a bite across a corner", unitSquare, circleAt(1.0f, 1.0f, 0.12f), true},
      {"a circle across a strip leaves two pieces", strip, circleAt(0.5f, 0.1f, 0.3f), true},
      {"a circle over the whole chunk leaves nothing", unitSquare, circleAt(0.5f, 0.5f, 1.0f), true},
      {"a corner of the cut on a side, passing through",
       unitSquare,
       {{90, 30}, {100, 40}, {110, 55}, {85, 60}},
       true},
      {"a corner the cut shares with the shape, where they cross",
       {{0, 0}, {100, 0}, {120, 50}, {100, 100}, {0, 100}},
       {{130, 35}, {120, 50}, {105, 70}, {140, 90}},
       true},
      {"a corner of the cut on a side where the cut turns in y",
       unitSquare,
       {{90, 40}, {100, 30}, {110, 40}, {100, 50}},
       false},
      {"a corner of the cut touching a side from outside",
       unitSquare,
       {{100, 40}, {110, 30}, {120, 40}, {110, 50}},
       false},
      {"a sliver the rounding turns over is left to the clipper",
       {{134, 166}, {160, 176}, {158, 179}},
       {{101, 77},
        {100, 71},
        {102, 66},
        {105, 61},
        {110, 58},
        {116, 57},
        {121, 58},
        {126, 61},
        {208, 269},
        {209, 275},
        {208, 280},
        {204, 285},
        {199, 288},
        {194, 289},
        {188, 288},
        {183, 285}},
       false},
      {"a cut that misses the grass", unitSquare, circleAt(1.5f, 0.5f, 0.12f), false},
      {"a cut along a side, edges in line", unitSquare, {{100, 10}, {120, 10}, {120, 60}, {100, 60}}, false},
  };
  DirectCut direct;
  ShapeCutter contacts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Paths loops;
    const DirectCut::Outcome outcome = direct.subtract(c.outline, {}, c.cut, loops);
    EXPECT_EQ(outcome == DirectCut::Cut, c.direct);
    if (outcome != DirectCut::Cut) {
      // A declined cut must leave no half-built loops behind for the caller.
      EXPECT_TRUE(loops.empty());
      continue;
    }
    ASSERT_FALSE(contacts.sweepSeesContact(loops)) << describe(loops);
    const Paths plain = clipperDifference(c.outline, {}, c.cut);
    EXPECT_TRUE(sameCycles(loops, plain)) << "direct " << describe(loops) << "\nclipper " << describe(plain);
  }
}

TEST(DirectCut, AgreesWithTheClipperOverGrazingSessions) {
  // Grazing sessions on a 3 x 3 block of chunks: walks of the usual reach, now and then another
  // radius, a small bite somewhere else or a stroke between two random points. Wherever the direct
  // path vouches for a cut and the cutter would take its loops, they must be exactly the clipper's.
  ShapeCutter cutter;
  DirectCut direct;
  long long reaching = 0, vouched = 0, mismatches = 0;
  for (int session = 0; session < 40; ++session) {
    // Each session has its own seed, so the session number in a failure message is enough to
    // replay it. Adding, removing or reordering a draw changes everything after it in that
    // session.
    platform::Rng rng(7000 + session);
    std::vector<Shape> field;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) field.push_back({cellOutline(c, r, 1, 1), {}});
    Vector2 pos{rng.range(0.0f, 3.0f), rng.range(0.0f, 3.0f)};
    float heading = rng.range(0.0f, 6.28f);
    for (int step = 0; step < 250; ++step) {
      const float radius = step % 3 == 0 ? rng.range(0.03f, 0.5f) : 0.12f;
      heading += rng.range(-0.4f, 0.4f);
      // One session in four creeps, at most 0.04 a step, so successive bites nearly coincide; the
      // others move 0.1, less than the usual radius of 0.12.
      const float speed = session % 4 == 3 ? rng.range(0.0f, 0.04f) : 0.1f;
      pos = pos + Vector2{std::cos(heading), std::sin(heading)} * speed;
      pos = {std::fmin(std::fmax(pos.x, 0.0f), 3.0f), std::fmin(std::fmax(pos.y, 0.0f), 3.0f)};
      Path cut = circleAt(pos.x, pos.y, radius);
      if (step % 11 == 0) cut = circleAt(rng.range(-0.2f, 3.2f), rng.range(-0.2f, 3.2f), 0.04f);
      // On steps 0 and 143, which 11 and 13 both divide, the stroke replaces the small bite. The
      // walk has moved on regardless.
      if (step % 13 == 0) {
        cut = getHolePos({rng.range(0.0f, 3.0f), rng.range(0.0f, 3.0f)},
                         {rng.range(0.0f, 3.0f), rng.range(0.0f, 3.0f)}, rng.range(0.02f, 0.2f), 100);
      }
      std::vector<Shape> next;
      for (const Shape& s : field) {
        // Boxes may overlap while the cut still misses the grass, so this counts candidate pairs,
        // not real cuts.
        if (boundsOf(s.outline).overlaps(boundsOf(cut))) {
          ++reaching;
          Paths loops;
          // Accepted as the cutter accepts it: the clearance check or the exact sweep sees no contact.
          if (direct.subtract(s.outline, s.holes, cut, loops) == DirectCut::Cut &&
              (!cutter.needsSecondPass(loops) || !cutter.sweepSeesContact(loops))) {
            ++vouched;
            const Paths plain = clipperDifference(s.outline, s.holes, cut);
            // The increment runs only when the loops differ: the first three mismatches are
            // printed in full, and the rest are just counted for the check at the end.
            if (!sameCycles(loops, plain) && mismatches++ < 3) {
              ADD_FAILURE() << "session " << session << " step " << step << "\nshape "
                            << describe({s.outline}) << describe(s.holes) << "\ncut " << describe({cut})
                            << "\ndirect " << describe(loops) << "\nclipper " << describe(plain);
            }
          }
        }
        ShapeCutter::Result res = cutter.subtract(s, cut);
        if (!res.changed) {
          next.push_back(s);
        } else {
          // A chunk eaten whole adds nothing here, and one cut apart adds several shapes.
          next.insert(next.end(), res.shapes.begin(), res.shapes.end());
        }
      }
      field = std::move(next);
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << vouched << " cuts vouched for";
  // Most cuts that change grass are plain; the direct path must take a fair share of them.
  EXPECT_GT(vouched, reaching / 5) << "of " << reaching;
}
