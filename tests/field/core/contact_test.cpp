// The cutter's two contact checks decide when the clipper's simplifying pass is skipped; a wrong
// "no contact" leaves crossing or touching outlines in the grass. Their quick forms must give the
// reference forms' answer on every input, so they are compared answer for answer on what a
// grazing session hands them and on the same inputs pushed into near contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "field/core/contactChecks.h"
#include "platform/core/random.h"
#include "tests/support/grazingDifferences.h"
#include "tests/support/referenceContact.h"

using namespace field;

namespace {

struct Tally {
  long inputs = 0, clear = 0, secondPasses = 0, contacts = 0;
};

class ContactAgreement : public ::testing::Test {
 protected:
  ContactChecks quick;
  referenceContact::Checks reference;
  Tally tally;

  // Both checks on one input; the first disagreement is reported with the input that shows it.
  void compare(const Paths& paths, const char* what) {
    ++tally.inputs;
    const bool second = reference.needsSecondPass(paths);
    ASSERT_EQ(quick.needsSecondPass(paths), second) << what << ": clearance check on\n" << describe(paths);
    const bool contact = reference.sweepSeesContact(paths);
    ASSERT_EQ(quick.sweepSeesContact(paths), contact) << what << ": sweep check on\n" << describe(paths);
    tally.secondPasses += second;
    tally.contacts += contact;
    tally.clear += !second;
  }

  static std::string describe(const Paths& paths) {
    std::ostringstream s;
    for (const Path& p : paths) {
      s << "{";
      for (const IntPoint& q : p) s << "{" << q.X << "," << q.Y << "},";
      s << "}\n";
    }
    return s.str();
  }
};

// Moves one point of one path by up to two units either way: across, onto or just off a
// neighbouring edge, the distances at which the sweep's rounding starts to matter.
Paths nudged(const Paths& paths, platform::Rng& rng) {
  Paths out = paths;
  Path& p = out[static_cast<size_t>(rng.range(0, static_cast<int>(out.size())))];
  if (p.empty()) return out;
  IntPoint& q = p[static_cast<size_t>(rng.range(0, static_cast<int>(p.size())))];
  q.X += rng.range(-2, 3);
  q.Y += rng.range(-2, 3);
  return out;
}

// Adds a copy of one path set beside the original, from overlapping it by a unit to clearing it by
// three: two pieces side by side that touch, cross or nearly do.
Paths besideACopy(const Paths& paths, platform::Rng& rng) {
  Paths out = paths;
  const Path& p = paths[static_cast<size_t>(rng.range(0, static_cast<int>(paths.size())))];
  const OutlineBox box = boundsOf(p);
  if (box.empty()) return out;
  const bool across = rng.range(0, 2) == 0;
  const ClipperLib::cInt gap = rng.range(-1, 4);
  const ClipperLib::cInt dx = across ? box.maxX - box.minX + gap : rng.range(-3, 4);
  const ClipperLib::cInt dy = across ? rng.range(-3, 4) : box.maxY - box.minY + gap;
  Path copy = p;
  for (IntPoint& q : copy) {
    q.X += dx;
    q.Y += dy;
  }
  out.push_back(std::move(copy));
  return out;
}

}  // namespace

TEST_F(ContactAgreement, OnAGrazingSessionAndItsNearContacts) {
  platform::Rng rng(77);
  for (std::uint32_t seed = 1; seed <= 6 && !HasFatalFailure(); ++seed) {
    grazingDifferences::session(seed, 5, 8, 600, [&](const Paths& raw) {
      if (HasFatalFailure()) return;
      compare(raw, "session");
      if (raw.empty() || HasFatalFailure()) return;
      compare(nudged(raw, rng), "a point nudged");
      if (HasFatalFailure()) return;
      compare(besideACopy(raw, rng), "beside a copy");
    });
  }
  // The session must exercise both answers of both checks, or agreement says little.
  EXPECT_GT(tally.inputs, 6000);
  EXPECT_GT(tally.clear, tally.inputs / 10);
  EXPECT_GT(tally.secondPasses, tally.inputs / 10);
  EXPECT_GT(tally.contacts, tally.inputs / 10);
  EXPECT_GT(tally.secondPasses - tally.contacts, 100) << "pairs the clearance check flags, the sweep clears";
}

TEST_F(ContactAgreement, OnRandomLoopsJostledTogether) {
  // Star-shaped loops of every size and point count, overlapping, nested, a unit apart or well
  // clear, with holes now and then, and paths of fewer than three points or with repeated points.
  platform::Rng rng(5);
  for (int trial = 0; trial < 6000 && !HasFatalFailure(); ++trial) {
    Paths paths;
    const int loops = 1 + trial % 4;
    for (int l = 0; l < loops; ++l) {
      const double cx = rng.range(0.0f, 40.0f) + 30.0 * l, cy = rng.range(0.0f, 40.0f);
      const double radius = rng.range(3.0f, 40.0f);
      const int points = 3 + rng.range(0, 30);
      Path p;
      for (int i = 0; i < points; ++i) {
        const double a = 2 * 3.14159265358979 * i / points;
        const double r = radius * rng.range(0.5f, 1.0f);
        p.push_back({static_cast<ClipperLib::cInt>(std::lround(cx + r * std::cos(a))),
                     static_cast<ClipperLib::cInt>(std::lround(cy + r * std::sin(a)))});
      }
      if (rng.range(0, 5) == 0) std::reverse(p.begin(), p.end());
      paths.push_back(std::move(p));
    }
    if (trial % 97 == 0) paths.push_back({{0, 0}, {10, 10}});
    if (trial % 89 == 0) paths[0].push_back(paths[0].back());
    compare(paths, "random loops");
  }
  EXPECT_GT(tally.clear, 500);
  EXPECT_GT(tally.contacts, 500);
}
