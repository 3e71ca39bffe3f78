// The run-time build of the navigation mesh and its class-wide flag.
#include <gtest/gtest.h>

#include "menu/BuildNavMeshDynamically.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

// Steps a run-time navigation mesh builder frame by frame and watches a static flag and this log
// line, whose text has to match the builder's exactly. The first frame builds the surfaces below
// the builder, the second raises the flag if they all hold data, and the third logs and ends the
// routine. Nothing in the builder lowers the flag again, so the fixture does it before and after
// each test. Surfaces and their floors come from one helper.
constexpr char kDone[] = "NavMesh build Successfully";

struct NavBuilder : ::testing::Test {
  void SetUp() override {
    Time::reset();
    BuildNavMeshDynamically::isBuildNavMes = false;
  }
  void TearDown() override { BuildNavMeshDynamically::isBuildNavMes = false; }
};

// A surface over a floor of the given size (a ledge narrower than an agent yields no mesh).
NavMeshSurface* surface(Scene& s, Transform* parent, const char* name, float size) {
  GameObject* go = s.createObject(name, parent);
  GameObject* floor = s.createObject("floor", go->transform());
  // The box is 1 thick and centred at -0.5, so its top lies at y = 0.
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->setSize({size, 1, size});
  auto* surf = go->addComponent<NavMeshSurface>();
  // The floor has a collider and no mesh to render, so the surface must gather its geometry from
  // physics.
  surf->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
  return surf;
}

}  // namespace

// With nothing to build the wait is over at once, which shows the bare timing of the routine:
// build, flag and log each take a frame of their own.
TEST_F(NavBuilder, WithoutSurfacesTheFlagRisesOnTheSecondFrameAndTheLogLineComesOnTheThird) {
  Scene scene;
  Runtime loop(scene);
  LogCapture log;
  scene.createObject("navmesh")->addComponent<BuildNavMeshDynamically>();
  EXPECT_FALSE(BuildNavMeshDynamically::isBuildNavMes) << "being made does nothing";
  loop.frame(1.0f / 60);
  EXPECT_FALSE(BuildNavMeshDynamically::isBuildNavMes);
  loop.frame(1.0f / 60);
  EXPECT_TRUE(BuildNavMeshDynamically::isBuildNavMes);
  EXPECT_EQ(log.count(kDone), 0);
  loop.frame(1.0f / 60);
  EXPECT_EQ(log.count(kDone), 1);
  // Further frames would show a routine that goes on logging once the flag is up.
  loop.runFrames(5, 1.0f / 60);
  EXPECT_EQ(log.count(kDone), 1) << "the routine has ended";
}

TEST_F(NavBuilder, BuildsEverySurfaceUnderItAndWaitsForAllOfThem) {
  Scene scene;
  Runtime loop(scene);
  LogCapture log;
  GameObject* builder = scene.createObject("navmesh");
  // Made without a parent and then moved under the builder; deep sits one level further down, and
  // outside stays a root of its own.
  NavMeshSurface* own = surface(scene, nullptr, "own", 10);
  own->transform()->setParent(builder->transform());
  GameObject* level = scene.createObject("level", builder->transform());
  NavMeshSurface* deep = surface(scene, level->transform(), "deep", 10);
  NavMeshSurface* outside = surface(scene, nullptr, "elsewhere", 10);
  // Added after the surfaces are in place, so they are there when its first frame collects them.
  builder->addComponent<BuildNavMeshDynamically>();
  // Brings physics up to date with the floors placed above before the first frame builds from
  // their colliders.
  Physics::syncTransforms();
  loop.frame(1.0f / 60);
  EXPECT_TRUE(own->hasNavMeshData());
  EXPECT_TRUE(deep->hasNavMeshData());
  EXPECT_FALSE(outside->hasNavMeshData()) << "only surfaces under the builder";
  // Frames two and three: the flag, then the log line.
  loop.runFrames(2, 1.0f / 60);
  EXPECT_TRUE(BuildNavMeshDynamically::isBuildNavMes);
  EXPECT_EQ(log.count(kDone), 1);
  NavMeshHit hit;
  // Asks for a point within 1 unit of the origin, where the tops of the floors lie, so the data is
  // shown to be usable and not merely present.
  EXPECT_TRUE(NavMesh::samplePosition({0, 0, 0}, hit, 1, NavMesh::allAreas)) << "walkable";
}

TEST_F(NavBuilder, ASurfaceWithoutDataKeepsTheFlagDownForGood) {
  Scene scene;
  Runtime loop(scene);
  LogCapture log;
  GameObject* builder = scene.createObject("navmesh");
  surface(scene, builder->transform(), "good", 10);
  NavMeshSurface* ledge = surface(scene, builder->transform(), "ledge", 0.6f);
  builder->addComponent<BuildNavMeshDynamically>();
  Physics::syncTransforms();
  // Half a second, where a complete build needs two frames to raise the flag; the log line waits
  // for the flag and so stays away too.
  loop.runFrames(30, 1.0f / 60);
  EXPECT_FALSE(ledge->hasNavMeshData());
  EXPECT_FALSE(BuildNavMeshDynamically::isBuildNavMes);
  EXPECT_EQ(log.count(kDone), 0);

  // Removes the one surface without data. The good one that remains does not release the wait,
  // because the destroyed one still counts as lacking data.
  scene.destroy(ledge->gameObject());
  loop.runFrames(3, 1.0f / 60);
  EXPECT_FALSE(BuildNavMeshDynamically::isBuildNavMes) << "a surface that is gone holds no data";
}

TEST_F(NavBuilder, TheFlagOutlivesASceneReload) {
  Scene scene;
  Runtime loop(scene);
  LogCapture log;
  // Runs on each load of scene 0, so both loads get a new builder and a new surface without data.
  scene.registerBuilder(0, [](Scene& s) {
    GameObject* b = s.createObject("navmesh");
    surface(s, b->transform(), "ground", 10);
    b->addComponent<BuildNavMeshDynamically>();
  });
  scene.loadScene(0);
  // Load, build, flag and log take one frame each, which makes four.
  loop.runFrames(4, 1.0f / 60);  // the load ends the first frame
  // These two stop the test early, as the checks after the reload mean nothing unless the first
  // build finished.
  ASSERT_TRUE(BuildNavMeshDynamically::isBuildNavMes);
  ASSERT_EQ(log.count(kDone), 1);

  scene.loadScene(0);
  loop.frame(1.0f / 60);  // the reload, at the end of this frame
  loop.frame(1.0f / 60);  // the new builder's first frame: it builds
  // Still up from the first scene, although the new builder has not reached its own check; code
  // that waits on the flag after a reload gets no wait.
  EXPECT_TRUE(BuildNavMeshDynamically::isBuildNavMes) << "never cleared";
  EXPECT_TRUE(scene.find("navmesh/ground")->getComponent<NavMeshSurface>()->hasNavMeshData());
  EXPECT_EQ(log.count(kDone), 1);
  loop.frame(1.0f / 60);
  EXPECT_EQ(log.count(kDone), 2) << "a frame later it finds the flag up, logs and ends";
}
