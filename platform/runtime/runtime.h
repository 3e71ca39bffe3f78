#pragma once
// platform/runtime: the frame loop, which stands above the scene tree (time values and callback
// lists are in platform/core, step routines and delayed calls in platform/scene), and the stop
// signals that end it (stopSignals.h).
//
//   Scene scene;  Runtime loop(scene);
//   loop.frame(1.0f / 60);            // one frame of the given real duration
//   loop.runFrames(120, 1.0f / 60);   // a fixed-step headless run
//
// One frame, in this order (the game logic relies on it):
//   1. systems sample input
//   2. start() of behaviours that are live and have not started
//   3. fixed steps, as many as the accumulated time holds (capped by maximumDeltaTime); each:
//      pending starts, every fixedUpdate(), systems' physicsStep and triggerContacts, then the
//      destroy flush and the starts of behaviours made in the step
//   4. pending starts, then every update()
//   5. routines resume (not while the time scale is 0), delayed calls that are due, systems
//      advance (eased transitions); starts
//      of behaviours made during update; destroy flush
//   6. systems' agents and animation, then every lateUpdate(), then the destroy flush
//   7. a pending scene load; then systems render (unless headless)
// Behaviours are called in creation order. Time values: see time.h.
// The loop walks the scene's behaviours and systems and resumes the scene's scheduler of
// routines and delayed calls; the scene knows nothing of the loop.
#include <chrono>
#include <functional>

#include "platform/core/callbacks.h"
#include "platform/core/frameSystem.h"
#include "platform/core/profiler.h"
#include "platform/core/time.h"
#include "platform/scene/routine.h"

namespace platform {

class Scene;

class Runtime {
 public:
  explicit Runtime(Scene& scene, bool headless = true);

  // Runs one frame whose real duration was realDelta seconds.
  void frame(float realDelta);
  void runFrames(int count, float realDelta);
  // Runs frames paced by the wall clock (and Time::targetFrameRate) until quit() is called, a
  // stop signal arrives (stopSignals.h) or the frame limit (if > 0) is reached. fixedDelta > 0 feeds that
  // duration to every frame instead of the measured one.
  void run(int frameLimit = 0, float fixedDelta = 0);
  // When set, run() gives each frame the duration this returns for the one it would give (a
  // replay feeds the recorded durations); pacing stays as it was.
  std::function<float(float)> frameDelta;
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Calls onApplicationQuit on every behaviour (once).
  void applicationQuit();

  bool headless() const { return headless_; }
  void setHeadless(bool h) { headless_ = h; }
  Scene& scene() { return scene_; }

  // Seconds spent in each phase of the last frame, for benchmarks. The same phases add up in the
  // profiler (platform/core/profiler.h) as "frame.input", "frame.fixed", "frame.update",
  // "frame.routines", "frame.late" and "frame.render" while it is enabled.
  struct PhaseTimes {
    double input = 0, fixed = 0, update = 0, routines = 0, late = 0, render = 0;
  };
  const PhaseTimes& lastPhaseTimes() const { return phases_; }

  // Raised once per frame after rendering.
  CallbackList<> endOfFrame;

 private:
  template <class F>
  void eachSystem(F&& f);
  template <class F>
  void timed(double& seconds, Profiler::Phase& profiled, F&& phase);
  // The frame's phases, in the order frame() calls them.
  void advanceClock(float realDelta);
  void sampleInput();
  void fixedSteps();
  void updates();
  void routinesAndTransitions();
  void lateUpdates();
  void render();
  Scene& scene_;
  bool headless_;
  bool quitRequested_ = false;
  bool quitSent_ = false;
  bool resetLevelTime_ = false;
  PhaseTimes phases_;
};

}  // namespace platform
