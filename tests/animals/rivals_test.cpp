// Rivals on their navigation agents.
#include <gtest/gtest.h>

#include "support/matchScene.h"

using namespace matchtest;

TEST(Rivals, StandStillUntilTheMatchRunsThenWalkFacingTheirWay) {
  MatchScene m;
  m.load();
  for (AiScript* r : m.rivals) {
    EXPECT_TRUE(r->agent->isActiveAndEnabled()) << "placed on the mesh, the agent is enabled";
    EXPECT_TRUE(m.gm->scoreBoard.contains(r->playerName));
    EXPECT_TRUE(r->target) << "a first way point";
  }
  EXPECT_EQ(m.gm->scoreBoard.size(), 4);
  std::vector<Vector3> before;
  for (AiScript* r : m.rivals) before.push_back(r->transform()->position());
  // The positions saved before this wait serve both checks: under 0.01 moved while Ready, over 0.5
  // after the tap.
  m.seconds(1);
  for (size_t i = 0; i < m.rivals.size(); ++i) {
    EXPECT_TRUE(m.rivals[i]->agent->isStopped());
    EXPECT_LT(Vector3::distance(before[i], m.rivals[i]->transform()->position()), 0.01f)
        << "Ready: nothing moves";
  }
  m.tap();
  m.seconds(1);
  for (size_t i = 0; i < m.rivals.size(); ++i) {
    AiScript* r = m.rivals[i];
    EXPECT_FALSE(r->agent->isStopped());
    EXPECT_GT(Vector3::distance(before[i], r->transform()->position()), 0.5f) << r->playerName;
    Vector3 v = r->agent->velocity();
    // Near standstill the velocity gives no usable direction; 0.01 squared means a speed of 0.1.
    // The dot product of 0.99 allows about 8 degrees.
    if (v.sqrMagnitude() > 0.01f) {
      EXPECT_GT(Vector3::dot(r->transform()->forward(), v.normalized()), 0.99f) << "faces along its velocity";
    }
  }
}

// The third rival starts too far out to be put on the mesh. Its agent stays disabled and its
// position exactly unchanged, yet it keeps its scoreboard entry.
TEST(Rivals, FarFromTheMeshARivalStaysUnplaced) {
  MatchOptions o;
  o.rivalsAt = {{1.5f, 1, 1.5f}, {8.5f, 1, 1.5f}, {400, 1, 400}};
  MatchScene m(o);
  m.loadAndStart();
  AiScript* lost = m.rivals[2];
  EXPECT_FALSE(lost->agent->enabled());
  m.seconds(1);
  EXPECT_TRUE(lost->transform()->position() == Vector3(400, 1, 400));
  EXPECT_TRUE(m.gm->scoreBoard.contains(lost->playerName)) << "it still registers";
}

// With the only way point out of reach, the search for a point must give up and fall back on that
// way point. A search without a limit would hang inside the frame calls, before the checks.
TEST(Rivals, ADestinationIsFoundEvenWhenNoOffsetPointNearsTheMesh) {
  MatchOptions o;
  o.wayPoints = {{300, 1, 0}};  // too far from the user and from the mesh
  o.rivals = 1;
  MatchScene m(o);
  m.loadAndStart();
  m.frame(3);
  AiScript* r = m.rivals[0];
  EXPECT_EQ(r->target->name(), "wp0") << "the nearest way point, after a bounded number of draws";
  EXPECT_TRUE(m.gm->gameStarted) << "the frame loop went on";
}
