/*
 * Drives a scene through its public calls and checks what callers can observe: hook order,
 * handles, transforms, lookups and level loading. Where hook order matters, recorders append to
 * one journal that is compared as a whole, so an extra or missing hook fails as surely as a
 * misplaced one. Work that waits for a frame, such as destruction and level loads, needs a Runtime
 * around the scene and a call to frame with a chosen length. Journals are declared before the
 * scene so that they are destroyed after it.
 */
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/runtime/runtime.h"
#include "recorder.h"

using namespace platform;
using test::Journal;
using test::Recorder;

namespace {
// The tolerance is absolute and applies to each axis on its own. A failure is reported at the
// lines in here, with the two component values, not at the calling test.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// Time is static and shared by the tests in this process, so it is reset before each one. The
// aliases below are the same class under other names, which gives each group its own suite name in
// the results.
struct Fresh : ::testing::Test {
  void SetUp() override { Time::reset(); }
};
using Activation = Fresh;
using Destroy = Fresh;
using Templates = Fresh;
using Hierarchy = Fresh;
using Reload = Fresh;
}  // namespace

TEST_F(Activation, AwakeOnceAndEnableDisableOnEveryChange) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  GameObject* go = scene.createObject("a");
  go->setActive(false);
  auto* r = go->addComponent<Recorder>(&j, "r");
  EXPECT_TRUE(j.empty()) << "nothing runs on an inactive object";
  // The first activation delivers the awake that was held back, then onEnable. Later switches,
  // whether of the object or of the behaviour, add only onDisable or onEnable.
  go->setActive(true);
  go->setActive(false);
  go->setActive(true);
  r->setEnabled(false);
  r->setEnabled(true);
  EXPECT_EQ(j, (Journal{"r.awake", "r.onEnable", "r.onDisable", "r.onEnable", "r.onDisable", "r.onEnable"}));
}

TEST_F(Activation, AwakeRunsForDisabledBehaviourButStartWaitsForEnable) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  Runtime loop(scene);
  // Hooks wait until the build callback returns, so the behaviour is already disabled when they
  // run. Outside build, addComponent on an active object enables at once, and the journal would
  // also hold onEnable and onDisable.
  scene.build([&] {
    auto* r = scene.createObject("a")->addComponent<Recorder>(&j, "r");
    r->setEnabled(false);
  });
  EXPECT_EQ(j, (Journal{"r.awake"}));
  loop.frame(0.005f);  // short frames: no fixed step yet
  EXPECT_EQ(j, (Journal{"r.awake"}));
  // The lookup still finds a disabled behaviour, because its object is active. Enabling it logs
  // onEnable; start then comes in the next frame, ahead of the first update.
  scene.findObjectOfType<Recorder>()->setEnabled(true);
  loop.frame(0.005f);
  EXPECT_EQ(j, (Journal{"r.awake", "r.onEnable", "r.start", "r.update", "r.lateUpdate"}));
}

TEST_F(Activation, ParentActivationReachesChildrenAndReparentingChangesIt) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  GameObject* parent = scene.createObject("p");
  GameObject* child = scene.createObject("c", parent->transform());
  child->addComponent<Recorder>(&j, "c");
  parent->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  // Leaving the inactive parent makes the child active again, since its own flag never changed.
  // That logs a second onEnable but no second awake.
  child->transform()->setParent(nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(j, (Journal{"c.awake", "c.onEnable", "c.onDisable", "c.onEnable"}));
}

TEST_F(Destroy, IsDeferredToTheFlushAndTakesChildren) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  Runtime loop(scene);
  GameObject* parent = scene.createObject("p");
  GameObject* child = scene.createObject("c", parent->transform());
  child->addComponent<Recorder>(&j, "c");
  // Handles are taken before the destroy because the raw pointers may not be used once the frame
  // has flushed; only the handles can then be asked whether the objects still exist.
  Ref<GameObject> p = parent, c = child;
  Ref<Recorder> rc = child->getComponent<Recorder>();
  EXPECT_EQ(scene.objectCount(), 2);
  scene.destroy(parent);
  EXPECT_TRUE(p && c && rc) << "alive until the flush";
  EXPECT_EQ(scene.objectCount(), 2);
  EXPECT_EQ(scene.find("p"), parent);
  EXPECT_EQ(parent->transform()->childCount(), 1);
  loop.frame(0.01f);
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  EXPECT_FALSE(rc);
  EXPECT_EQ(scene.find("p"), nullptr);
  EXPECT_EQ(scene.objectCount(), 0) << "the child went with its parent";
  // Only the tail is compared, so whatever the frame logs before the flush does not matter.
  // onDisable must come directly before onDestroy.
  EXPECT_EQ(j.back(), "c.onDestroy");
  EXPECT_EQ(j[j.size() - 2], "c.onDisable");
}

TEST_F(Destroy, AfterADelayAndOfASingleComponent) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  Runtime loop(scene);
  GameObject* go = scene.createObject("a");
  go->addComponent<Recorder>(&j, "r");
  Ref<GameObject> ref = go;
  scene.destroy(go->getComponent<Recorder>());
  loop.frame(0.1f);
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref->getComponent<Recorder>(), nullptr);
  scene.destroy(go, 0.25f);
  // Two frames of 0.1 make 0.2, short of the 0.25 delay, so the object lives. The third reaches
  // 0.3 and it goes.
  loop.frame(0.1f);
  loop.frame(0.1f);
  EXPECT_TRUE(ref);
  loop.frame(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(Destroy, RefsStayEmptyWhenTheSlotIsReused) {
  Scene scene;
  Runtime loop(scene);
  Ref<GameObject> old = scene.createObject("old");
  scene.destroy(old.get());
  loop.frame(0.01f);
  // New objects give the freed slot a chance to be taken again. The old handle must stay empty and
  // not resolve to one of them.
  for (int i = 0; i < 10; ++i) scene.createObject("new");
  EXPECT_FALSE(old);
  EXPECT_EQ(old.get(), nullptr);
}

TEST_F(Destroy, GoingThroughAStaleRefStopsTheProgramInCheckedBuilds) {
  if (!detail::kCheckHandles) GTEST_SKIP() << "an optimised build without sanitizers skips the check";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both cases share one body, so the live run proves that the access itself does not end the
  // program. The name goes to stderr because death tests match their pattern there, and the exit
  // with 0 makes EXPECT_DEATH fail if a stale access gets through.
  auto through = [](bool destroyFirst) {
    Scene scene;
    Runtime loop(scene);
    Ref<GameObject> ref = scene.createObject("gone");
    if (destroyFirst) {
      scene.destroy(ref.get());
      loop.frame(0.01f);
    }
    std::fprintf(stderr, "%s\n", ref->name.c_str());
    std::exit(0);
  };
  EXPECT_EXIT(through(false), testing::ExitedWithCode(0), "gone") << "a live handle reads through";
  EXPECT_DEATH(through(true), "destroyed object's handle");
  Ref<GameObject> empty;
  EXPECT_DEATH((void)*empty, "empty or destroyed");
}

TEST_F(Templates, CopyRunsHooksInsideTheCallAfterPlacement) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  Vector3 seenInAwake;
  // awake follows both pointers, which the builder sets only after addComponent returns. It
  // therefore relies on hooks being held back until the builder has finished, when the child it
  // names exists too.
  struct Probe : Behaviour {
    Vector3* seen;
    Journal* j;
    void awake() override {
      *seen = transform()->position();
      j->push_back("probe.awake:" + gameObject()->name + ":" + transform()->getChild(0)->gameObject()->name);
    }
  };
  Template t("Chunk", [&](GameObject& root) {
    auto* p = root.addComponent<Probe>();
    p->seen = &seenInAwake;
    p->j = &j;
    GameObject* child = root.scene()->createObject("bevel", root.transform());
    child->addComponent<Recorder>(&j, "bevel");
    j.push_back("built");
  });
  GameObject* parent = scene.createObject("parent");
  parent->transform()->setPosition({10, 0, 0});
  // The position given is a world position: under a parent at x = 10, a world x of 1 becomes a
  // local x of -9. The overload without a position, used below, leaves the copy at the parent's
  // own position.
  GameObject* a = scene.instantiate(t, {1, 2, 3}, Quaternion::identity(), parent->transform());
  EXPECT_EQ(j, (Journal{"built", "probe.awake:Chunk(Clone):bevel", "bevel.awake", "bevel.onEnable"}));
  expectNear(seenInAwake, {1, 2, 3});
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  expectNear(a->transform()->localPosition(), {-9, 2, 3});
  GameObject* b = scene.instantiate(t, parent->transform());
  expectNear(b->transform()->position(), {10, 0, 0});
  Template off(
      "Off", [](GameObject&) {}, false);
  EXPECT_FALSE(scene.instantiate(off)->activeSelf());
}

TEST_F(Templates, FindsByTypeTagAndName) {
  Scene scene;
  GameObject* a = scene.createObject("a");
  a->tag = "manager";
  GameObject* b = scene.createObject("b");
  b->addComponent<Recorder>();
  EXPECT_EQ(scene.findWithTag("manager"), a);
  EXPECT_EQ(scene.findObjectOfType<Recorder>(), b->getComponent<Recorder>());
  b->setActive(false);
  EXPECT_EQ(scene.findObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(scene.find("b"), nullptr) << "inactive objects are not found by name";
  EXPECT_EQ(a->transform()->find("nothing"), nullptr);
}

TEST_F(Hierarchy, WorldLocalRoundTripsAndSetParent) {
  Scene scene;
  GameObject* parent = scene.createObject("p");
  parent->transform()->setPosition({10, 0, 0});
  parent->transform()->setLocalScale({2, 2, 2});
  GameObject* child = scene.createObject("c");
  child->transform()->setPosition({12, 0, 0});
  // Passing true keeps the world placement: (12 - 10) / 2 gives local x = 1. Passing false, as for
  // the other object below, keeps the local values, so world x becomes 10 + 2 * 12 = 34.
  child->transform()->setParent(parent->transform(), true);
  expectNear(child->transform()->localPosition(), {1, 0, 0});
  expectNear(child->transform()->position(), {12, 0, 0});
  GameObject* other = scene.createObject("o");
  other->transform()->setPosition({12, 0, 0});
  other->transform()->setParent(parent->transform(), false);
  expectNear(other->transform()->localPosition(), {12, 0, 0});
  expectNear(other->transform()->position(), {34, 0, 0});
  EXPECT_EQ(other->transform()->getSiblingIndex(), 1);

  // This turn takes +z to +x. A point gets scale and offset, 10 + 2 * 1 = 12; a direction gets
  // rotation only, 1; a vector gets rotation and scale, 2.
  parent->transform()->setRotation(Quaternion::euler(0, 90, 0));
  Transform* t = parent->transform();
  expectNear(t->transformPoint({0, 0, 1}), {12, 0, 0});
  expectNear(t->transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(t->transformVector({0, 0, 1}), {2, 0, 0});
  expectNear(t->inverseTransformPoint(t->transformPoint({3, 4, 5})), {3, 4, 5});
  Vector3 w = child->transform()->position();
  child->transform()->setPosition(w + Vector3{0, 1, 0});
  expectNear(child->transform()->position(), w + Vector3{0, 1, 0});
  child->transform()->setRotation(Quaternion::euler(0, 45, 0));
  EXPECT_TRUE(child->transform()->rotation() == Quaternion::euler(0, 45, 0));
  // Keeping the world placement keeps the world scale.
  expectNear(child->transform()->lossyScale(), {1, 1, 1});
  expectNear(other->transform()->lossyScale(), {2, 2, 2});

  LogCapture cap;
  // The child already hangs below this parent, so the call would close a loop. It leaves the
  // parent at the top level and logs one message.
  parent->transform()->setParent(child->transform());
  EXPECT_EQ(parent->transform()->parent(), nullptr) << "a cycle is refused";
  EXPECT_EQ(cap.count("Cannot parent"), 1);
}

TEST_F(Hierarchy, FindByPathMatchesDirectChildrenOnly) {
  Scene scene;
  GameObject* root = scene.createObject("MyAnimal");
  GameObject* rig = scene.createObject("Rig", root->transform());
  GameObject* body = scene.createObject("body", scene.createObject("root", rig->transform())->transform());
  body->setActive(false);
  Transform* t = root->transform();
  // The path is followed one child name at a time from this transform. The body is inactive and
  // still found, unlike in the scene's search by name.
  EXPECT_EQ(t->find("Rig/root/body"), body->transform());
  EXPECT_EQ(t->find("body"), nullptr);
  EXPECT_EQ(t->find("Rig/missing/body"), nullptr);
  EXPECT_EQ(t->getChild(0), rig->transform());
  EXPECT_EQ(body->transform()->root(), t);
  EXPECT_EQ(scene.find("MyAnimal/Rig/root"), rig->transform()->getChild(0)->gameObject());
  LogCapture cap;
  EXPECT_EQ(t->getChild(5), nullptr);
}

TEST_F(Hierarchy, WorldVersionChangesWhenAnAncestorMoves) {
  Scene scene;
  GameObject* parent = scene.createObject("p");
  GameObject* child = scene.createObject("c", parent->transform());
  auto v0 = child->transform()->worldVersion();
  EXPECT_EQ(child->transform()->worldVersion(), v0);
  parent->transform()->setPosition({1, 0, 0});
  auto v1 = child->transform()->worldVersion();
  EXPECT_NE(v1, v0);
  // Two moves between reads need only give a value different from the last one read; the version
  // is not checked as a count of moves.
  parent->transform()->setPosition({2, 0, 0});
  parent->transform()->setPosition({3, 0, 0});
  EXPECT_NE(child->transform()->worldVersion(), v1);
  expectNear(child->transform()->position(), {3, 0, 0});
}

namespace {
// The counter belongs to the class, so it outlives any scene, and the test that uses it sets it to
// zero first.
struct Counter : Behaviour {
  static inline int classWide = 0;
  void awake() override { ++classWide; }
};
}  // namespace

TEST_F(Reload, KeepsSurvivorsAndClassWideValues) {
  Scene scene;
  Runtime loop(scene);
  Counter::classWide = 0;
  Ref<GameObject> survivor;
  scene.registerBuilder(0, [&](Scene& s) {
    s.createObject("level")->addComponent<Counter>();
    // The builder runs again on each load. The handle is empty only the first time, because the
    // object it then refers to is kept across loads, so no second one is made.
    if (!survivor) {
      survivor = s.createObject("analytics");
      survivor->dontDestroyOnLoad();
    }
  });
  scene.loadScene(0);
  loop.frame(0.01f);
  Ref<GameObject> level = scene.find("level");
  ASSERT_TRUE(level);
  EXPECT_EQ(Counter::classWide, 1);
  loop.frame(0.5f);
  scene.loadScene(0);
  EXPECT_TRUE(level) << "the load waits for the end of the frame";
  loop.frame(0.01f);
  EXPECT_FALSE(level);
  EXPECT_TRUE(survivor);
  EXPECT_NE(scene.find("level"), nullptr);
  EXPECT_EQ(Counter::classWide, 2);
  EXPECT_EQ(scene.objectCount(), 2) << "the old level is gone; the survivor was not built twice";
  // The first frame after a load reads zero level time and the next reads its own 0.01, so the 0.5
  // spent in the old level is not carried over.
  loop.frame(0.01f);
  EXPECT_EQ(Time::timeSinceLevelLoad(), 0.0f);
  loop.frame(0.01f);
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.01f, 1e-5f);
  LogCapture cap;
  scene.loadScene(7);
  EXPECT_TRUE(cap.contains("couldn't be loaded"));
}

TEST_F(Hierarchy, LayerChangesReachComponents) {
  Scene scene;
  struct Watch : Component {
    std::vector<int> seen;
    void onLayerChanged(int layer) override { seen.push_back(layer); }
  };
  GameObject* go = scene.createObject("a");
  auto* w = go->addComponent<Watch>();
  go->setLayer(8);
  go->setLayer(8);   // no change, no notice
  go->setLayer(40);  // clamped
  // The list starts at 8, so adding the component gave no notice of the layer the object already
  // had. The clamped value, 31 for 40, is what the component receives.
  EXPECT_EQ(w->seen, (std::vector<int>{8, 31}));
  EXPECT_EQ(go->layer(), 31);
}
