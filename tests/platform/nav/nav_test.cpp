// Navigation: surfaces built from scene geometry, sampling, and agents walking the result.
#include "platform/nav/nav.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/meshRenderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

// The length in seconds of each simulated frame; a fixed step makes the walks repeatable.
constexpr float kFrame = 1.0f / 60;

struct Nav : ::testing::Test {
  // The clock outlives a scene, so each test starts it afresh.
  void SetUp() override { Time::reset(); }
};

// A 20 x 20 floor whose top is at y = 0, optionally with a tall 4 x 4 block in the middle, under
// one surface object.
NavMeshSurface* buildLevel(Scene& s, bool block) {
  // Floor and block are children of the object with the surface, so one build takes in both.
  GameObject* level = s.createObject("level");
  GameObject* floor = s.createObject("floor", level->transform());
  // The floor is 1 high, so its centre lies half a unit down to bring the top to y = 0. The block
  // is 3 high and centred at 1.5, so it stands on the floor.
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->setSize({20, 1, 20});
  if (block) {
    GameObject* b = s.createObject("block", level->transform());
    b->transform()->setPosition({0, 1.5f, 0});
    b->addComponent<BoxCollider>()->setSize({4, 3, 4});
  }
  auto* surface = level->addComponent<NavMeshSurface>();
  surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
  // A failed build is reported here without ending the test, and the surface is returned all the
  // same, so callers that need the mesh check for it themselves.
  EXPECT_TRUE(surface->buildNavMesh()) << surface->lastBuildError();
  return surface;
}

NavMeshAgent* addAgent(Scene& s, const std::string& name, Vector3 at) {
  GameObject* go = s.createObject(name);
  // The position is set before the agent is added, because the agent looks for the mesh as soon as
  // it is added and would otherwise do so at the object's initial place.
  go->transform()->setPosition(at);
  return go->addComponent<NavMeshAgent>();
}

// The pending check is needed because the remaining distance reads 0 until a new path is worked
// out, which would pass for an arrival. An agent that has no path at all counts as arrived too.
bool arrived(const NavMeshAgent& a) {
  return !a.pathPending() && a.remainingDistance() <= a.stoppingDistance;
}

// Runs frames until the agent has arrived (or the limit); returns the frames it took.
int walk(Runtime& loop, const NavMeshAgent& a, int limit = 900) {
  // A frame runs before each check, so a destination set just before the call gets its path first.
  // Counting from 1 keeps a success above 0, and -1 means the limit was reached.
  for (int i = 1; i <= limit; ++i) {
    loop.frame(kFrame);
    if (arrived(a)) return i;
  }
  return -1;
}

// Leaves out height, since an agent stands on the mesh, which can lie slightly off the true floor.
float flatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST_F(Nav, ABlockLeavesNoMeshInsideItAndPathsGoAroundIt) {
  Scene scene;
  Runtime loop(scene);
  NavMeshSurface* surface = buildLevel(scene, true);
  ASSERT_TRUE(surface->hasNavMeshData());
  // The block reaches 2 units from the centre and the mesh keeps 0.5 more away, so walkable ground
  // starts near 2.5. A search of 1.5 from the middle falls short of it, while 2.8 lies on it.
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::samplePosition({0, 0, 0}, hit, 1.5f, NavMesh::allAreas))
      << "floor under the block " << hit.position;
  EXPECT_FALSE(NavMesh::samplePosition({1.9f, 0, 0}, hit, 0.2f, NavMesh::allAreas))
      << "inside the block's side";
  EXPECT_TRUE(NavMesh::samplePosition({2.8f, 0, 0}, hit, 0.2f, NavMesh::allAreas))
      << "beside it, past the agent radius";

  NavMeshAgent* agent = addAgent(scene, "walker", {-6, 0, 0.2f});
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->setDestination({6, 0, 0.2f}));
  float travelled = 0, closest = 100;
  Vector3 last = agent->transform()->position();
  int frames = 0;
  // This repeats the loop of walk() because the path length and the closest approach have to be
  // gathered on each frame.
  for (; frames < 900 && !arrived(*agent); ++frames) {
    loop.frame(kFrame);
    Vector3 p = agent->transform()->position();
    travelled += Vector3::distance(p, last);
    last = p;
    // The larger of |x| and |z| drops below 2 just when the point is inside the block's square
    // outline. At (0, 2.4), for example, it is 2.4, which is outside.
    closest = std::min(closest, std::max(std::fabs(p.x), std::fabs(p.z)));
  }
  ASSERT_TRUE(arrived(*agent)) << "after " << frames << " frames at " << last;
  EXPECT_LT(flatDistance(last, {6, 0, 0.2f}), 0.06f);
  // With a radius of 0.5 the limit is 2.45, a little under the ideal 2.5 to leave room for voxel
  // rounding.
  EXPECT_GT(closest, 2.0f + agent->radius * 0.9f) << "the walker kept out of the block";
  // The straight line is 12 long. Going round by the corners at 2.5 takes about 13.4, so 12.5
  // tells the two apart.
  EXPECT_GT(travelled, 12.5f) << "the straight line runs through the block";
}

TEST_F(Nav, BuildsWithoutWalkableGroundSayWhyAndHoldNothing) {
  struct Case {
    const char* name;
    Vector3 size;
    NavMeshSurface::Geometry geometry;
  };
  // Taking 0.5 off both sides of a ledge 0.6 wide leaves nothing to walk on. The size in the
  // second row is not used as a size: it just picks the branch below that adds a mesh holder and
  // no collider.
  const Case cases[] = {
      {"a ledge narrower than the agent", {0.6f, 1, 0.6f}, NavMeshSurface::Geometry::PhysicsColliders},
      {"colliders asked for, only a mesh holder there",
       {20, 1, 20},
       NavMeshSurface::Geometry::PhysicsColliders},
  };
  for (const Case& c : cases) {
    Scene scene;
    LogCapture log;
    GameObject* go = scene.createObject("ground");
    if (c.size.x < 1)
      go->addComponent<BoxCollider>()->setSize(c.size);
    else
      go->addComponent<MeshFilter>(std::make_shared<Mesh>("empty"));
    auto* surface = go->addComponent<NavMeshSurface>();
    surface->useGeometry = c.geometry;
    EXPECT_FALSE(surface->buildNavMesh()) << c.name;
    EXPECT_FALSE(surface->hasNavMeshData()) << c.name;
    EXPECT_FALSE(surface->lastBuildError().empty()) << c.name;
    // The world must hold no data either, so a failed build leaves nothing behind for agents or
    // sampling to find.
    EXPECT_EQ(scene.system<NavMeshWorld>().dataCount(), 0) << c.name;
  }
}

TEST_F(Nav, SamplingFindsTheNearestPointWithinTheDistanceAndNothingBeyond) {
  Scene scene;
  buildLevel(scene, false);
  struct Case {
    const char* name;
    Vector3 from;
    float maxDistance;
    int mask;
    bool found;
    Vector3 at;
  };
  // The floor's walkable edge is the agent radius (0.5), give or take a voxel, in from its side at x = 10.
  const Case cases[] = {
      {"straight above", {3, 2, -4}, 2.5f, NavMesh::allAreas, true, {3, 0, -4}},
      {"beyond the edge, in reach", {15, 0, 0}, 6, NavMesh::allAreas, true, {9.5f, 0, 0}},
      {"beyond the edge, out of reach", {15, 0, 0}, 5, NavMesh::allAreas, false, {}},
      {"walkable area bit", {1, 0.5f, 1}, 1, 1, true, {1, 0, 1}},
      {"another area only", {1, 0.5f, 1}, 1, 2, false, {}},
      {"a negative distance", {1, 0, 1}, -1, NavMesh::allAreas, false, {}},
  };
  for (const Case& c : cases) {
    NavMeshHit hit;
    ASSERT_EQ(NavMesh::samplePosition(c.from, hit, c.maxDistance, c.mask), c.found) << c.name;
    // After a miss the contents of the hit are not looked at.
    if (!c.found) continue;
    EXPECT_NEAR(hit.position.x, c.at.x, 0.3f) << c.name;
    EXPECT_NEAR(hit.position.y, c.at.y, 0.15f) << c.name;
    EXPECT_NEAR(hit.position.z, c.at.z, 0.3f) << c.name;
    EXPECT_LE(hit.distance, c.maxDistance) << c.name;
    EXPECT_NEAR(hit.distance, Vector3::distance(c.from, hit.position), 1e-3f) << c.name;
    EXPECT_EQ(hit.mask, 1) << c.name;
  }
}

TEST_F(Nav, AnAgentReachesItsDestinationAndReportsTheArrival) {
  Scene scene;
  Runtime loop(scene);
  buildLevel(scene, false);
  // Starts 0.4 above the floor to show that placement pulls the agent down to the mesh.
  NavMeshAgent* agent = addAgent(scene, "walker", {-6, 0.4f, -6});
  ASSERT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->transform()->position().y, 0, 0.15f) << "snapped onto the mesh";
  EXPECT_EQ(agent->remainingDistance(), 0) << "no path yet";

  ASSERT_TRUE(agent->setDestination({6, 0, 6}));
  EXPECT_TRUE(agent->pathPending());
  // Setting a destination does no path work by itself; the path is there after the next frame.
  // Code that looks at the distance alone would see an arrival here.
  EXPECT_EQ(agent->remainingDistance(), 0) << "stale while the path is pending";
  loop.frame(kFrame);
  EXPECT_FALSE(agent->pathPending());
  // The way is straight, 12 along x and 12 along z, so about 16.97; one frame of walking fits
  // within the tolerance.
  EXPECT_NEAR(agent->remainingDistance(), std::sqrt(2.0f) * 12, 0.3f);
  EXPECT_GT(agent->velocity().magnitude(), 0);

  // The time limit checked below is about 6.4 s, or 381 frames, far below the 900 that walk()
  // allows.
  int frames = walk(loop, *agent);
  ASSERT_GT(frames, 0);
  // 17 units at 3.5 per second, with speeding up and braking.
  EXPECT_LT(frames * kFrame, 17 / 3.5f + 1.5f);
  EXPECT_LT(flatDistance(agent->transform()->position(), {6, 0, 6}), 0.06f);
  EXPECT_EQ(agent->remainingDistance(), 0);
  loop.runFrames(30, kFrame);
  EXPECT_TRUE(arrived(*agent)) << "it stays arrived";
  EXPECT_LT(agent->velocity().magnitude(), 1e-4f);
  Vector3 f = agent->transform()->forward();
  // A dot product of 0.95 allows about 18 degrees between the facing and the diagonal it walked.
  EXPECT_GT(Vector3::dot(f, Vector3(1, 0, 1).normalized()), 0.95f) << "turned along its way";

  // With a stopping distance it stops that far short.
  agent->stoppingDistance = 2;
  ASSERT_TRUE(agent->setDestination({-6, 0, 6}));
  ASSERT_GT(walk(loop, *agent), 0);
  // Arrival is reported as soon as 2 units remain, while the agent may still be moving, so half a
  // second is given for it to come to rest before the gap is measured.
  loop.runFrames(30, kFrame);
  float left = flatDistance(agent->transform()->position(), {-6, 0, 6});
  EXPECT_LE(agent->remainingDistance(), 2);
  EXPECT_GT(left, 1.5f);
  EXPECT_LT(left, 2.1f);
}

TEST_F(Nav, StoppingHaltsTheAgentAndKeepsItsPath) {
  Scene scene;
  Runtime loop(scene);
  buildLevel(scene, false);
  NavMeshAgent* agent = addAgent(scene, "walker", {-6, 0, 0});
  ASSERT_TRUE(agent->setDestination({6, 0, 0}));
  // One second at no more than 3.5 units per second leaves the agent well short of its goal 12
  // units away, so it is stopped in mid-walk.
  loop.runFrames(60, kFrame);
  agent->setIsStopped(true);
  // One frame passes before the place is noted, so that the stop has taken effect and the next 60
  // frames are compared with a resting agent.
  loop.frame(kFrame);
  Vector3 held = agent->transform()->position();
  float remaining = agent->remainingDistance();
  loop.runFrames(60, kFrame);
  EXPECT_LT(Vector3::distance(agent->transform()->position(), held), 1e-4f);
  EXPECT_EQ(agent->velocity().magnitude(), 0);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_NEAR(agent->remainingDistance(), remaining, 1e-3f);

  // The stopped state belongs to the agent and not to its path, so it outlasts a change of
  // destination until it is cleared.
  ASSERT_TRUE(agent->setDestination({6, 0, 2}));
  loop.runFrames(30, kFrame);
  EXPECT_LT(Vector3::distance(agent->transform()->position(), held), 1e-4f)
      << "a new destination does not start it";
  agent->setIsStopped(false);
  ASSERT_GT(walk(loop, *agent), 0);
  EXPECT_LT(flatDistance(agent->transform()->position(), {6, 0, 2}), 0.06f);
}

TEST_F(Nav, DisabledAndOffMeshAgentsAreNotOnTheMeshAndRefuseDestinations) {
  Scene scene;
  Runtime loop(scene);
  buildLevel(scene, false);
  LogCapture log;
  // The floor ends at x = 10, so there is no mesh near 40 to be placed on.
  NavMeshAgent* far = addAgent(scene, "far", {40, 0, 0});
  EXPECT_FALSE(far->isOnNavMesh());
  EXPECT_FALSE(far->setDestination({0, 0, 0}));
  NavMeshAgent* off = addAgent(scene, "off", {0, 0, 0});
  ASSERT_TRUE(off->isOnNavMesh());
  // Disabling the component and deactivating its object are tried in turn, as either one takes the
  // agent off the mesh. Enabling it in between puts it back without a new placement call.
  off->setEnabled(false);
  EXPECT_FALSE(off->isOnNavMesh());
  EXPECT_FALSE(off->isActiveAndEnabled());
  EXPECT_FALSE(off->setDestination({3, 0, 0}));
  off->setEnabled(true);
  EXPECT_TRUE(off->isOnNavMesh());
  off->gameObject()->setActive(false);
  EXPECT_FALSE(off->isOnNavMesh());
  EXPECT_FALSE(off->setDestination({3, 0, 0}));
  EXPECT_GE(log.lines().size(), 3u) << "every refusal and failed placement is logged";

  // Moved onto the mesh and enabled again, as a rival placed by sampling does.
  far->setEnabled(false);
  far->transform()->setPosition({8, 0, 0});
  far->setEnabled(true);
  EXPECT_TRUE(far->isOnNavMesh());
  EXPECT_TRUE(far->setDestination({0, 0, 0}));
}

TEST_F(Nav, AgentsFollowTheDataTheirSurfaceHolds) {
  Scene scene;
  Runtime loop(scene);
  NavMeshSurface* surface = buildLevel(scene, false);
  LogCapture log;
  NavMeshAgent* agent = addAgent(scene, "walker", {0, 0, 0});
  ASSERT_TRUE(agent->isOnNavMesh());
  // Disabling the surface withdraws its data from the scene, so the agent and sampling lose it
  // together.
  surface->setEnabled(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::samplePosition({0, 0, 0}, hit, 1, NavMesh::allAreas));
  surface->setEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh()) << "an enabled agent takes the mesh back as soon as it is there";
  ASSERT_TRUE(surface->buildNavMesh());
  EXPECT_TRUE(agent->isOnNavMesh()) << "and a rebuilt one";
  // A rebuild replaces the earlier data; a count of 2 would mean that the old mesh was left in
  // place beside the new one.
  EXPECT_EQ(scene.system<NavMeshWorld>().dataCount(), 1);
}

TEST_F(Nav, MovingTheObjectMovesTheAgentAndKeepsItsDestinationWarpDropsIt) {
  Scene scene;
  Runtime loop(scene);
  buildLevel(scene, false);
  NavMeshAgent* agent = addAgent(scene, "walker", {-6, 0, 0});
  ASSERT_TRUE(agent->setDestination({6, 0, 0}));
  loop.runFrames(10, kFrame);
  // The transform is set directly, without telling the agent, which has to notice the jump in its
  // next frame and plan from there to the same goal.
  agent->transform()->setPosition({4, 0, 5});  // a respawn at another place
  loop.frame(kFrame);
  // The tolerance leaves room for the step taken in that frame, at most about 0.06 units at 3.5
  // per second, and for snapping to the mesh.
  EXPECT_LT(flatDistance(agent->transform()->position(), {4, 0, 5}), 0.2f);
  ASSERT_GT(walk(loop, *agent), 0);
  EXPECT_LT(flatDistance(agent->transform()->position(), {6, 0, 0}), 0.06f);

  ASSERT_TRUE(agent->setDestination({-6, 0, 0}));
  // No frame has run since the destination was set, so the warp has to cancel a path that is still
  // pending. The 20 frames after it would show any walking towards the old goal.
  EXPECT_TRUE(agent->warp({0, 0, -5}));
  EXPECT_FALSE(agent->hasPath());
  loop.runFrames(20, kFrame);
  EXPECT_LT(flatDistance(agent->transform()->position(), {0, 0, -5}), 1e-3f);
  LogCapture log;
  EXPECT_FALSE(agent->warp({50, 0, 0}));
  EXPECT_TRUE(agent->isOnNavMesh()) << "a failed warp leaves it where it was";
}

TEST_F(Nav, TwoAgentsWalkingAtEachOtherPassWithoutOverlapping) {
  Scene scene;
  Runtime loop(scene);
  buildLevel(scene, false);
  // The small offsets in z keep the two from meeting exactly head-on, which would give neither a
  // side to turn to.
  NavMeshAgent* a = addAgent(scene, "a", {-6, 0, 0.05f});
  NavMeshAgent* b = addAgent(scene, "b", {6, 0, -0.05f});
  ASSERT_TRUE(a->setDestination({6, 0, 0}));
  ASSERT_TRUE(b->setDestination({-6, 0, 0}));
  float closest = 100;
  for (int i = 0; i < 900 && !(arrived(*a) && arrived(*b)); ++i) {
    loop.frame(kFrame);
    // The smallest distance between centres over the whole walk is kept, as an overlap in the
    // middle would not show at the end.
    closest = std::min(closest, flatDistance(a->transform()->position(), b->transform()->position()));
  }
  EXPECT_TRUE(arrived(*a));
  EXPECT_TRUE(arrived(*b));
  // Touching would be at the sum of the radii; a tenth of that is allowed for avoidance that is
  // slightly late.
  EXPECT_GT(closest, (a->radius + b->radius) * 0.9f);
  EXPECT_LT(flatDistance(a->transform()->position(), {6, 0, 0}), 0.06f);
  EXPECT_LT(flatDistance(b->transform()->position(), {-6, 0, 0}), 0.06f);
}

TEST_F(Nav, TheDebugViewTogglesOnItsKeyAndFollowsTheData) {
  Scene scene;
  InputSystem& input = scene.system<InputSystem>();
  Runtime loop(scene);
  NavMeshSurface* surface = buildLevel(scene, false);
  auto* view = scene.createObject("view")->addComponent<NavMeshDebugView>();
  // The view has made its overlay child by the time addComponent returns, so it can be looked up
  // before a frame has run.
  auto* overlay = scene.find("view/navmesh overlay")->getComponent<MeshRenderer>();
  loop.frame(kFrame);
  EXPECT_FALSE(overlay->enabled()) << "hidden at first";

  input.key(view->toggleKey, true);
  loop.frame(kFrame);
  // The release is fed after the frame and so is taken in by the next one. The key has to be up
  // before the later press can count as a new one.
  input.key(view->toggleKey, false);
  EXPECT_TRUE(overlay->enabled());
  ASSERT_GT(view->mesh()->triangles().size(), 0u);
  Bounds b = view->mesh()->bounds();
  EXPECT_NEAR(b.center.y, view->lift, 0.15f) << "drawn just above the floor";
  // The floor is 20 wide and loses 0.5 on each side, so the drawn mesh should be about 19 wide.
  EXPECT_GT(b.size().x, 18);

  // The key is not pressed here: the visible overlay has to follow the change in data on its own.
  surface->setEnabled(false);
  loop.frame(kFrame);
  EXPECT_TRUE(view->mesh()->triangles().empty()) << "redrawn when the data went";

  input.key(view->toggleKey, true);
  loop.frame(kFrame);
  EXPECT_FALSE(overlay->enabled());
}
