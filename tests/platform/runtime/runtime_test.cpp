/*
 * Drives whole scenes through Runtime frames with chosen time steps and checks what ran, in which
 * order and how often. Small behaviours and systems record their calls in journals or counters,
 * which the tests compare after each group of frames. A frame passes through input, fixed steps,
 * update, routines, late update and, when not headless, render. Coroutines and delayed calls
 * depend on the scene's scheduler, and therefore on the same frame clock. CallbackList is tested
 * on its own, without a scene.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include "../scene/recorder.h"
#include "platform/core/log.h"
#include "platform/scene/scene.h"

using namespace platform;
using test::Journal;
using test::Recorder;

namespace {
// The clock is shared by the whole process. Resetting it before each test makes frame counts and
// accumulated time start from the same point whatever ran earlier.
struct FrameLoop : ::testing::Test {
  void SetUp() override { Time::reset(); }
};
using Routines = FrameLoop;
using DelayedCalls = FrameLoop;

// Logs the phases, and starts a routine from update to see that its first step runs at once.
struct Phases : Recorder {
  using Recorder::Recorder;
  // Works once: update clears it before starting the routine, so later frames do not start a
  // second one.
  bool startRoutine = false;
  void update() override {
    Recorder::update();
    if (startRoutine) {
      startRoutine = false;
      startCoroutine(run());
    }
  }
  Routine run() {
    log("routine.step1");
    co_await nextFrame;
    log("routine.step2");
  }
};
}  // namespace

// Compares the journal of two frames. The first shows start ahead of the other phases and the
// routine's first step inside update; the second shows the resumed step between update and
// lateUpdate.
TEST_F(FrameLoop, PhasesRunInOrder) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  Runtime loop(scene);
  Phases* p = nullptr;
  scene.build([&] { p = scene.createObject("a")->addComponent<Phases>(&j, "a"); });
  p->startRoutine = true;
  // Drops what creation itself logged, so the journal holds only the frame's own phases.
  j.clear();
  loop.frame(0.02f);
  EXPECT_EQ(j, (Journal{"a.start", "a.fixedUpdate", "a.update", "a.routine.step1", "a.lateUpdate"}));
  j.clear();
  loop.frame(0.02f);
  EXPECT_EQ(j, (Journal{"a.fixedUpdate", "a.update", "a.routine.step2", "a.lateUpdate"}));
}

// The frames before and after the enabled stretch must leave no trace, so five frames give three
// calls. The loop is not headless, because the render phase is among those checked.
TEST_F(FrameLoop, EachPhaseIsTimedOncePerFrameWhileTheProfilerIsOn) {
  Scene scene;
  Runtime loop(scene, /*headless=*/false);
  Profiler::reset();
  loop.frame(0.02f);
  Profiler::setEnabled(true);
  loop.runFrames(3, 0.02f);
  Profiler::setEnabled(false);
  loop.frame(0.02f);
  for (const char* phase :
       {"frame.input", "frame.fixed", "frame.update", "frame.routines", "frame.late", "frame.render"})
    EXPECT_EQ(Profiler::phase(phase).calls, 3) << phase;
}

TEST_F(FrameLoop, FixedStepsFollowAccumulatedTime) {
  Scene scene;
  Runtime loop(scene);
  struct Count : Behaviour {
    int n = 0;
    void fixedUpdate() override { ++n; }
  };
  auto* c = scene.createObject("c")->addComponent<Count>();
  // A step is 0.02 s and a frame 0.0333 s, so whole steps due after each frame total 1, 3, 5, 6, 8
  // and 10. The differences are the expected 1, 2, 2, 1, 2, 2; the remainder carries over and is
  // not dropped.
  std::vector<int> perFrame;
  for (int i = 0; i < 6; ++i) {
    int before = c->n;
    loop.frame(1.0f / 30);
    perFrame.push_back(c->n - before);
  }
  EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 2, 1, 2, 2}));
  int before = c->n;
  // The 0.5 s frame counts as a third of a second, which is 16.67 steps. Whether 16 or 17 run
  // depends on the remainder carried in.
  loop.frame(0.5f);  // a hitch is clamped to maximumDeltaTime
  EXPECT_LE(c->n - before, 17);
  EXPECT_GE(c->n - before, 16);
  // With time scaled to 0 nothing accumulates, so a long frame runs no fixed step.
  Time::setTimeScale(0);
  before = c->n;
  loop.frame(0.1f);
  EXPECT_EQ(c->n, before);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(FrameLoop, CreatedDuringUpdateStartsAtTheEndOfThatFrameAndUpdatesNextFrame) {
  Journal j;  // outlives the scene, whose teardown still calls hooks
  Scene scene;
  Runtime loop(scene);
  struct Spawner : Behaviour {
    Journal* j;
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      // Awake and onEnable run inside addComponent, so they are logged before "spawned". Start
      // waits for the end of the update phase, and the object joins lateUpdate in the same frame
      // but update only in the next.
      scene()->createObject("late")->addComponent<Recorder>(j, "late");
      j->push_back("spawned");
    }
  };
  scene.createObject("s")->addComponent<Spawner>()->j = &j;
  loop.frame(0.005f);  // short frames: no fixed step
  EXPECT_EQ(j, (Journal{"late.awake", "late.onEnable", "spawned", "late.start", "late.lateUpdate"}));
  j.clear();
  loop.frame(0.005f);
  EXPECT_EQ(j, (Journal{"late.update", "late.lateUpdate"}));
}

// A routine belongs to its behaviour's active object: disabling the behaviour leaves it running,
// while deactivating the object ends it for good.
TEST_F(Routines, WaitsForSecondsAndStopsOnDeactivationNotOnDisable) {
  Scene scene;
  Runtime loop(scene);
  struct Ticker : Behaviour {
    std::vector<float> ticks;
    Routine run() {
      // The same wait object is awaited on every pass, and each await counts a full 0.1 s again.
      WaitForSeconds wait(0.1f);
      for (;;) {
        ticks.push_back(Time::time());
        co_await wait;
      }
    }
  };
  auto* t = scene.createObject("t")->addComponent<Ticker>();
  const float dt = 1.0f / 32;  // exact in binary, so the wake-up frame is certain
  loop.frame(dt);
  t->startCoroutine(t->run());
  ASSERT_EQ(t->ticks.size(), 1u) << "the first step runs inside startCoroutine";
  // Three frames of 0.03125 s make 0.09375 s, short of 0.1. The fourth reaches 0.125 s, so the
  // wake-up comes on the first frame at or past the due time.
  loop.runFrames(3, dt);
  EXPECT_EQ(t->ticks.size(), 1u) << "0.09375 s later is too early";
  loop.runFrames(1, dt);
  ASSERT_EQ(t->ticks.size(), 2u);
  EXPECT_FLOAT_EQ(t->ticks[1] - t->ticks[0], 0.125f);
  t->setEnabled(false);
  loop.runFrames(4, dt);
  EXPECT_EQ(t->ticks.size(), 3u) << "routines keep running while the behaviour is disabled";
  t->gameObject()->setActive(false);
  // Half a second in each state is several times the wait, so a routine that was still alive would
  // have ticked.
  for (int i = 0; i < 30; ++i) loop.frame(1.0f / 60);
  t->gameObject()->setActive(true);
  for (int i = 0; i < 30; ++i) loop.frame(1.0f / 60);
  EXPECT_EQ(t->ticks.size(), 3u) << "deactivation stopped it; reactivation does not restart it";
  EXPECT_EQ(scene.scheduler().count(), 0);
  t->gameObject()->setActive(false);
  LogCapture cap;
  // Starting on an inactive object gives an empty handle and a log message, not a routine that
  // waits for activation.
  EXPECT_FALSE(t->startCoroutine(t->run()));
  EXPECT_TRUE(cap.contains("inactive"));
}

// Awaiting the handle of another routine suspends the outer one until the inner has finished.
// Finished routines leave the scheduler, so the count of 1 below is the endless routine alone.
TEST_F(Routines, DieWithTheirObjectAndWaitForEachOther) {
  Scene scene;
  Runtime loop(scene);
  struct Chain : Behaviour {
    Journal j;
    Routine inner() {
      j.push_back("inner1");
      co_await nextFrame;
      j.push_back("inner2");
    }
    Routine outer() {
      j.push_back("outer1");
      co_await startCoroutine(inner());
      j.push_back("outer2");
    }
    Routine forever() {
      for (;;) co_await nextFrame;
    }
  };
  auto* c = scene.createObject("c")->addComponent<Chain>();
  c->startCoroutine(c->outer());
  loop.runFrames(3, 0.01f);
  EXPECT_EQ(c->j, (Journal{"outer1", "inner1", "inner2", "outer2"}));
  c->startCoroutine(c->forever());
  EXPECT_EQ(scene.scheduler().count(), 1);
  // Destruction takes effect during the next frame and takes the routine with it. The pointer c
  // must not be used after that frame.
  scene.destroy(c->gameObject());
  loop.frame(0.01f);
  EXPECT_EQ(scene.scheduler().count(), 0);
}

TEST_F(Routines, StopByHandleOrAllAtOnceEvenFromInsideTheRoutine) {
  Scene scene;
  Runtime loop(scene);
  struct Counter : Behaviour {
    int a = 0, b = 0, self = 0;
    RoutineHandle selfHandle;
    // The routine keeps a reference to the counter between steps. That holds because the counter
    // is a member of the behaviour that runs the routine.
    Routine count(int& n) {
      for (;;) {
        ++n;
        co_await nextFrame;
      }
    }
    Routine stopsItself() {
      // The first step runs inside startCoroutine, before its result has been stored in
      // selfHandle. Waiting one frame makes sure the handle is set when the routine uses it.
      co_await nextFrame;
      ++self;
      // The code after this call still runs up to the next co_await, and the routine is not
      // resumed from there. The second increment is therefore not reached and self ends at 1.
      stopCoroutine(selfHandle);  // freed once it suspends, not under its own feet
      co_await nextFrame;
      ++self;
    }
  };
  auto* c = scene.createObject("c")->addComponent<Counter>();
  auto* other = scene.createObject("other")->addComponent<Counter>();
  RoutineHandle ha = c->startCoroutine(c->count(c->a));
  RoutineHandle hb = c->startCoroutine(c->count(c->b));
  c->selfHandle = c->startCoroutine(c->stopsItself());
  other->startCoroutine(other->count(other->a));
  Scheduler& routines = scene.scheduler();
  EXPECT_TRUE(routines.isRunning(ha) && routines.isRunning(hb) && routines.isRunning(c->selfHandle));
  EXPECT_FALSE(routines.isRunning(RoutineHandle{}));

  loop.runFrames(2, 0.01f);
  c->stopCoroutine(ha);
  EXPECT_FALSE(routines.isRunning(ha));
  EXPECT_FALSE(routines.isRunning(c->selfHandle)) << "it stopped itself in its first resumed step";
  // Both counters are read after the stop, so the three frames that follow must add 0 to the first
  // and 3 to the second.
  const int aStopped = c->a, bBefore = c->b;
  loop.runFrames(3, 0.01f);
  EXPECT_EQ(c->a, aStopped);
  EXPECT_EQ(c->b, bBefore + 3) << "stopping one leaves its neighbours running";
  EXPECT_EQ(c->self, 1);

  c->stopAllCoroutines();
  EXPECT_FALSE(routines.isRunning(hb));
  const int otherBefore = other->a;
  loop.runFrames(2, 0.01f);
  EXPECT_EQ(other->a, otherBefore + 2) << "another behaviour's routines are its own";
  EXPECT_EQ(routines.count(), 1);
}

// The object is deactivated from within the routine's own step, which has to finish before the
// routine can be freed. The increment after the next await must not happen.
TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectEndsSafely) {
  Scene scene;
  Runtime loop(scene);
  struct Self : Behaviour {
    int after = 0;
    Routine run() {
      co_await nextFrame;
      gameObject()->setActive(false);
      co_await nextFrame;
      ++after;
    }
  };
  auto* s = scene.createObject("s")->addComponent<Self>();
  s->startCoroutine(s->run());
  loop.runFrames(5, 0.01f);
  EXPECT_EQ(s->after, 0);
  EXPECT_EQ(scene.scheduler().count(), 0);
}

namespace {
struct Guarded : Behaviour {
  std::vector<std::string> calls;
  // Delayed calls look methods up by string, so a method has to be bound under its name before
  // invoke can find it.
  Guarded() { bindMethod("enableTakeDamage", &Guarded::enableTakeDamage); }
  // Stores the frame number with the name, so a test can tell in which frame the call fired.
  void enableTakeDamage() { calls.push_back("enableTakeDamage@" + std::to_string(Time::frameCount())); }
  bool scheduleInFixed = false;
  int fixedCount = 0;
  void fixedUpdate() override {
    ++fixedCount;
    // Schedules once and clears the flag first, so further fixed steps in the same frame do not
    // queue more calls.
    if (scheduleInFixed) {
      scheduleInFixed = false;
      invoke("enableTakeDamage", 0.01f);
      calls.push_back("scheduled@" + std::to_string(Time::frameCount()));
    }
  }
};
}  // namespace

TEST_F(DelayedCalls, FireByNameWhenDueAndNeverInsideTheSchedulingStep) {
  Scene scene;
  Runtime loop(scene);
  auto* g = scene.createObject("g")->addComponent<Guarded>();
  loop.frame(1.0f / 60);
  // Scheduled after frame 1 with a delay of 0.05 s, which is three frames of 1/60 s. Frames 2 and
  // 3 are too early and frame 4 fires it.
  g->invoke("enableTakeDamage", 0.05f);
  EXPECT_TRUE(g->isInvoking("enableTakeDamage"));
  loop.runFrames(2, 1.0f / 60);
  EXPECT_TRUE(g->calls.empty());
  loop.runFrames(2, 1.0f / 60);
  EXPECT_EQ(g->calls, (std::vector<std::string>{"enableTakeDamage@4"}));
  EXPECT_FALSE(g->isInvoking());

  g->calls.clear();
  // The 0.01 s delay is shorter than a fixed step. The scheduling entry must still come first,
  // which shows that the call did not run from inside invoke.
  g->scheduleInFixed = true;
  loop.runFrames(3, 0.05f);  // two or three fixed steps a frame
  ASSERT_EQ(g->calls.size(), 2u);
  EXPECT_EQ(g->calls[0].substr(0, 10), "scheduled@");
  EXPECT_EQ(g->calls[1].substr(0, 17), "enableTakeDamage@");

  g->invoke("enableTakeDamage", 0.01f);
  g->cancelInvoke("enableTakeDamage");
  g->calls.clear();
  loop.runFrames(3, 0.05f);
  EXPECT_TRUE(g->calls.empty());
  LogCapture cap;
  g->invoke("noSuchMethod", 0);
  EXPECT_TRUE(cap.contains("noSuchMethod"));
}

// Unlike a routine, a delayed call still fires while its object is inactive. Destroying the object
// drops the call that is pending.
TEST_F(DelayedCalls, SurviveDeactivationButNotDestruction) {
  Scene scene;
  Runtime loop(scene);
  auto* g = scene.createObject("g")->addComponent<Guarded>();
  g->invoke("enableTakeDamage", 0.02f);
  g->gameObject()->setActive(false);
  loop.runFrames(3, 0.02f);
  EXPECT_EQ(g->calls.size(), 1u);
  g->invoke("enableTakeDamage", 0.02f);
  scene.destroy(g->gameObject());
  loop.runFrames(3, 0.02f);
  EXPECT_EQ(scene.scheduler().isInvoking(*g), false);
}

TEST(CallbackLists, RaiseInOrderAndSurviveUnsubscribeDuringRaise) {
  CallbackList<int> list;
  std::vector<std::string> got;
  // Declared before the first callback, which captures it by reference and resets it while the
  // list is being raised.
  CallbackList<int>::Subscription second;
  auto first = list.subscribe([&](int v) {
    got.push_back("a" + std::to_string(v));
    second.reset();  // unsubscribes the next one mid-raise
  });
  second = list.subscribe([&](int v) { got.push_back("b" + std::to_string(v)); });
  auto third = list.subscribe([&](int v) { got.push_back("c" + std::to_string(v)); });
  list.raise(1);
  // The second callback is already unsubscribed when its turn comes, so it is skipped, and the
  // third still runs.
  EXPECT_EQ(got, (std::vector<std::string>{"a1", "c1"}));
  got.clear();
  {
    auto scoped = list.subscribe([&](int) { got.push_back("scoped"); });
  }
  list.raise(2);
  EXPECT_EQ(got, (std::vector<std::string>{"a2", "c2"})) << "a subscription ends with its owner";
  first.reset();
  third.reset();
  EXPECT_TRUE(list.empty());
  // A callback that adds a subscriber sees it only from the next raise.
  int added = 0;
  // Each raise adds one more callback through add, which needs no handle to stay. Raise 3 adds one
  // that does not run yet; raise 4 runs that one and adds another, so the count is 1.
  auto adder = list.subscribe([&](int) { list.add([&](int) { ++added; }); });
  list.raise(3);
  EXPECT_EQ(added, 0);
  list.raise(4);
  EXPECT_EQ(added, 1);
}

// An exception from a hook is caught and logged by the loop. Two messages from two frames show
// that the behaviour is still called after its first failure.
TEST_F(FrameLoop, HookFailuresAreLoggedNotThrown) {
  Scene scene;
  Runtime loop(scene);
  struct Thrower : Behaviour {
    void update() override { throw std::runtime_error("boom"); }
  };
  scene.createObject("t")->addComponent<Thrower>();
  LogCapture cap;
  loop.runFrames(2, 0.01f);
  EXPECT_EQ(cap.count("boom"), 2);
}

// Each 0.5 s frame is cut to a third of a second for scaled time, so three of them bring time to
// 1.0, while unscaledDeltaTime keeps the full 0.5. Fixed time trails by less than one step.
TEST_F(FrameLoop, TimeValues) {
  Scene scene;
  Runtime loop(scene);
  loop.runFrames(3, 0.5f);
  EXPECT_EQ(Time::frameCount(), 3);
  EXPECT_NEAR(Time::deltaTime(), 0.3333333f, 1e-6f);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.5f, 1e-6f);
  EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
  EXPECT_LT(Time::time() - Time::fixedTime(), Time::fixedDeltaTime());
  EXPECT_GE(Time::time() - Time::fixedTime(), 0.0f);
}

namespace {
struct LateSystem : FrameSystem {
  explicit LateSystem(Scene&) {}
  int advanced = 0;
  void advance(float) override { ++advanced; }
};
// Asks for the other system while the loop is going through the systems, so the list grows during
// its own traversal. Later frames get the existing system back.
struct MakesASystem : FrameSystem {
  explicit MakesASystem(Scene& s) : scene(s) {}
  Scene& scene;
  void advance(float) override { scene.system<LateSystem>(); }
};
}  // namespace

TEST_F(FrameLoop, ASystemMadeDuringAPhaseJoinsSafely) {
  Scene scene;
  Runtime loop(scene);
  scene.system<MakesASystem>();
  loop.runFrames(3, 0.01f);
  ASSERT_NE(scene.findSystem<LateSystem>(), nullptr);
  // Three frames give three calls, so the new system was already advanced in the frame that
  // created it.
  EXPECT_EQ(scene.findSystem<LateSystem>()->advanced, 3) << "it runs from the phase it was made in";
}

namespace {
struct Ticks : Behaviour {
  int updates = 0, late = 0;
  void update() override { ++updates; }
  void lateUpdate() override { ++late; }
};
// Checks that hooks found through a base class count as overridden, even though this type defines
// none.
struct InheritsTicks : Ticks {};  // overrides nothing itself
}  // namespace

TEST_F(FrameLoop, InheritedHooksAreCalledAsTheirOwn) {
  Scene scene;
  Runtime loop(scene);
  auto* t = scene.createObject("t")->addComponent<InheritsTicks>();
  // An object made later must not shift the earlier one's place in the phase lists.
  for (int i = 0; i < 3; ++i) scene.destroy(scene.createObject("gone")->addComponent<Ticks>()->gameObject());
  // Three other objects with the same hooks were created and destroyed just before. The survivor
  // must get exactly one call of each hook per frame, neither skipped nor doubled.
  loop.runFrames(4, 0.01f);
  EXPECT_EQ(t->updates, 4);
  EXPECT_EQ(t->late, 4);
}

namespace {
struct Filled : Behaviour {
  bool started = false;
  void start() override { started = true; }
};
// Notes, at every drawn frame, whether the scene's behaviour had had its first frame.
struct DrawsSeen : FrameSystem {
  explicit DrawsSeen(Scene& s) : scene(s) {}
  Scene& scene;
  std::vector<bool> filled;
  void render() override {
    // Looked up again at every drawn frame, because a reload replaces the object and a stored
    // pointer would go stale. A missing behaviour is recorded as false and fails the test.
    Filled* f = scene.findObjectOfType<Filled>();
    filled.push_back(f && f->started);
  }
};
}  // namespace

// A frame that loads a scene (the first one, or a reload) draws nothing: every frame on the
// screen shows a scene whose behaviours have started.
TEST_F(FrameLoop, NoFrameIsDrawnOfASceneBeforeItsBehavioursStart) {
  Scene scene;
  Runtime loop(scene, false);
  scene.registerBuilder(0, [](Scene& s) { s.createObject("menu")->addComponent<Filled>(); });
  // The system is asked for once and outlives both loads, so its list covers drawn frames from
  // before and after the reload.
  auto& seen = scene.system<DrawsSeen>();
  scene.loadScene(0);
  loop.runFrames(3, 0.01f);
  scene.loadScene(0);  // the button of an end panel
  loop.runFrames(3, 0.01f);
  // Each group of three frames starts with the one that loads the scene, leaving two drawn frames
  // per group and four in all.
  ASSERT_EQ(seen.filled.size(), 4u) << "the two loading frames are not drawn";
  for (std::size_t i = 0; i < seen.filled.size(); ++i) EXPECT_TRUE(seen.filled[i]) << "drawn frame " << i;
}
